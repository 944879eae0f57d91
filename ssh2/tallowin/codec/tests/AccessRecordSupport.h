// Helpers of the group and account record tests: bytes written as hex (testsupport/Bytes.h) and as
// the file's primitives, records encoded and decoded on byte strings, and a settings tree whose
// groups and accounts of every kind hold a value other than the default in every member.
#pragma once

#include "testsupport/editor/KeyFixtures.h"

#include "ssh2/tallowin/codec/AccountRecord.h"
#include "ssh2/tallowin/codec/GroupRecord.h"
#include "ssh2/tallowin/model/SettingsRoot.h"
#include "foundation/DuDarRandom.h"
#include "testsupport/Bytes.h"

#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <string>

namespace accesstest {

using testsupport::HexToBytes;

// Built by hand rather than with WriteUint32, so that expected bytes do not depend on the code
// under test. 1024 gives 00 00 04 00; the braced list keeps the zero bytes.
inline std::string U32(DWORD value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

inline std::string Byte(BYTE value) { return std::string(1, static_cast<char>(value)); }
// The count covers the bytes alone, not itself: "abc" becomes 00 00 00 03 61 62 63.
inline std::string String(const std::string& bytes) { return U32(static_cast<DWORD>(bytes.size())) + bytes; }

// A wide string: the byte count, then each code unit low byte first.
inline std::string Wide(const std::u16string& text)
{
    // The count is of bytes, not code units: u"E:" becomes 00 00 00 04, then 45 00 3A 00.
    std::string units;
    for (char16_t unit : text)
        units += {char(unit & 0xFF), char(unit >> 8)};
    return String(units);
}

// The empty connect rules, listen rules and server-side forwarding lists, each as its blob.
inline std::string EmptyRuleBlobs()
{
    // Each blob begins with its own length. The connect rules hold two zero counts, for the IP and
    // the DNS name list, hence 8 bytes; the listen rules and the two forwarding lists hold one
    // count of 4 bytes each. That makes 36 bytes in all.
    return HexToBytes("00000008 00000000 00000000  00000004 00000000  00000004 00000000  00000004 00000000");
}

inline CryptoPP::SecByteBlock DsaKeyBlob() { return keyfixtures::OneLineBlob(keyfixtures::DsaFixture().publicKey); }

// The size is passed along because a key blob may contain zero bytes, at which a plain C string
// would end.
inline std::string BlobText(const CryptoPP::SecByteBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.data()), block.size());
}

// The encoder is called with the sink first and the record second, the order EncodeGroup and
// EncodeAccount take. The sink appends straight to bytes, so nothing has to be copied out
// afterwards.
template <class Record, class Encode>
std::string Encoded(const Record& record, Encode&& encode)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    encode(sink, record);
    return bytes;
}

inline std::string EncodedGroup(const Group& group) { return Encoded(group, EncodeGroup); }
inline std::string EncodedAccount(const Account& account) { return Encoded(account, EncodeAccount); }

// Decodes the whole of bytes; a byte left over fails the test.
inline void DecodeGroupBytes(const std::string& bytes, Group& group, const std::string& version = "4.03")
{
    // A test of an older layout passes that version; without one the record is read in the 4.03
    // layout.
    CryptoPP::StringStore in(bytes);
    // DecodeGroup takes the priority by pointer; whatever it leaves in this local is dropped.
    DWORD priority = 100;
    DecodeGroup(in, group, &priority, version);
    EXPECT_EQ(in.MaxRetrievable(), 0u) << "bytes left after the group record";
}

inline void DecodeAccountBytes(const std::string& bytes, Account& account, const std::string& version = "4.03")
{
    CryptoPP::StringStore in(bytes);
    DecodeAccount(in, account, version);
    EXPECT_EQ(in.MaxRetrievable(), 0u) << "bytes left after the account record";
}

// The first part lands in the top byte: Ip(10, 0, 0, 0) is 0x0A000000. DWORD parameters matter,
// since 192 << 24 would overflow a signed int. Each part must be at most 255, or it spills into
// its neighbour.
constexpr DWORD Ip(DWORD a, DWORD b, DWORD c, DWORD d) { return a << 24 | b << 16 | c << 8 | d; }

// Adds a filled element through the list's pending entry.
template <class List, class Fill>
void AddEntry(List& list, Fill&& fill)
{
    // The element is filled while it is still pending and filed by CommitNew, so the members that
    // decide its place or make it a duplicate are set in time. A failed assertion here marks the
    // test as failed but returns only from this helper; the caller carries on.
    auto* element = list.CreateNew();
    ASSERT_NE(element, nullptr);
    fill(*element);
    ASSERT_EQ(list.CommitNew(), InsertDone);
}

// Passwords are protected with fresh random bytes.
inline void InitRandom()
{
    // Must run before SetPlaintext. The fill helpers call it each time they need it, so it runs
    // repeatedly within one test.
    ErrorInfo errors;
    ASSERT_TRUE(DuDarRandom::Init(errors));
}

// One share has every member set, the other only its directory, so both filled and default members
// go through the coding. The two must differ in sort order, or one would be dropped on reading.
inline void FillShares(ShareList& shares)
{
    InitRandom();
    AddEntry(shares, [](ShareMapping& share) {
        share.m_localDrive = u"E:";
        share.m_mustUseThisDrive = true;
        share.m_remoteDir = u"\\\\server\\share";
        share.m_specifyCredentials = true;
        share.m_username = u"CORP\\mapper";
        const std::string password = "share secret";
        share.m_password.SetPlaintext(reinterpret_cast<const BYTE*>(password.data()), DWORD(password.size()));
    });
    AddEntry(shares, [](ShareMapping& share) { share.m_remoteDir = u"\\\\server\\public"; });
}

// The line is a parameter so that logon and logoff commands stay distinguishable after loading; a
// swap of the two would otherwise go unnoticed.
inline void FillLogonCommand(LogonCommand& command, const std::u16string& line)
{
    command.m_useDefault = false;
    command.m_command = line;
    command.m_workDir = u"C:\\work";
    command.m_execAsService = true;
    command.m_noLoadProfile = true;
    command.m_maxWaitTime = 9999;
    command.m_allowJobBreakaway = true;
}

// Used for listen rules and for server-to-client rules, which both carry an accept rule set with
// an IP and a DNS name list.
inline void FillAcceptRules(AcceptRules& rules)
{
    AddEntry(rules.m_ipRules, [](IpAcceptRule& rule) {
        rule.m_ipRule.m_ip = Ip(192, 168, 0, 0);
        rule.m_ipRule.m_sigBits = 16;
        rule.m_instr.m_allowConnect = true;
    });
    AddEntry(rules.m_dnsNameRules, [](DnsNameAcceptRule& rule) {
        rule.m_dnsNameRule.m_dnsName = DuDarString("trusted.example.com");
        rule.m_instr.m_allowConnect = true;
    });
}

// Rules of every list: connect, listen, client-to-server and server-to-client, naming the tree's
// "Default" proxy profile.
template <class Record>
void FillRules(Record& record)
{
    // The template relies on groups and accounts naming these members alike. The first range runs
    // from port 22 to 80, so its two ends cannot be confused in the coding.
    AddEntry(record.m_connectRules.m_ipRules, [](IpConnectRule& rule) {
        rule.m_ipRule.m_ip = Ip(10, 0, 0, 0);
        rule.m_ipRule.m_sigBits = 8;
        rule.m_portRangeRule.m_portFrom = 22;
        rule.m_portRangeRule.m_portTo = 80;
        rule.m_instr.m_allowConnect = true;
        rule.m_instr.m_targetHost = DuDarString("redirect.example.com");
        rule.m_instr.m_targetPort = 8022;
        rule.m_instr.m_proxyProfile = DuDarString("Default");
    });
    AddEntry(record.m_connectRules.m_dnsNameRules, [](DnsNameConnectRule& rule) {
        rule.m_dnsNameRule.m_dnsName = DuDarString("*.example.com");
        // Equal ends make a range of the single port 443.
        rule.m_portRangeRule.m_portFrom = 443;
        rule.m_portRangeRule.m_portTo = 443;
        rule.m_instr.m_allowConnect = true;
        rule.m_instr.m_proxyProfile = DuDarString("Default");
    });
    AddEntry(record.m_listenRules, [](ListenRule& rule) {
        rule.m_ipRule.m_ip = Ip(127, 0, 0, 1);
        rule.m_ipRule.m_sigBits = 32;
        rule.m_portRangeRule.m_portFrom = 1024;
        rule.m_portRangeRule.m_portTo = 2048;
        rule.m_instr.m_allowListen = true;
        // The inner lists are filled and committed while the outer rule is still pending, so the
        // rule enters its list complete.
        FillAcceptRules(rule.m_instr.m_acceptRules);
    });
    AddEntry(record.m_srvSideFwding.m_c2s, [](SrvSideC2SRule& rule) {
        rule.m_nListenIntf = Ip(127, 0, 0, 1);
        rule.m_nListenPort = 8080;
        rule.m_sTargetHost = DuDarString("intranet.example.com");
        rule.m_nTargetPort = 80;
        rule.m_sProxyProfile = DuDarString("Default");
    });
    AddEntry(record.m_srvSideFwding.m_s2c, [](SrvSideS2CRule& rule) {
        rule.m_nListenPort = 9000;
        rule.m_sTargetHost = DuDarString("localhost");
        rule.m_nTargetPort = 22;
        FillAcceptRules(rule.m_acceptRules);
    });
}

// push_back copies the key, so the comment has to be set before it.
inline void FillKeys(ClientKeys& keys)
{
    ClientKey key{ClientKey::KeyData(DsaKeyBlob())};
    key.SetComment("admin key");
    keys.m_keys.push_back(key);
}

// Every common member of a group away from its default.
inline void FillGroup(Group& group)
{
    // The members that identify the group, such as type, name and priority, are left to the
    // caller.
    group.m_loginAllowed = false;
    // The value depends on the kind of group, so the group must know its kind before this helper
    // runs; elements created by a list or taken from it are passed here.
    group.m_logonType = group.IsVirtual() ? LogonInteractive : LogonNetwork;
    group.m_passwordAuth = AuthRequired;
    group.m_publicKeyAuth = AuthDisabled;
    FillKeys(group.m_keys);
    group.m_permitRemoteAdmin = false;
    group.m_mapRemoteHomeDir = true;
    group.m_mapRememberedShares = true;
    FillShares(group.m_shares);
    FillLogonCommand(group.m_onLogonCmd, u"logon.cmd");
    FillLogonCommand(group.m_onLogoffCmd, u"logoff.cmd");
    group.m_allowSessionJobBreakaway = true;
    group.m_permitTerminalShell = false;
    group.m_terminalShell = u"bash.exe";
    group.m_initDir = u"C:\\home";
    group.m_permitExecRequests = false;
    group.m_execReqPrefix = u"sh -c ";
    group.m_permitScp = false;
    group.m_permitSftp = false;
    group.m_sftpRootDir = u"D:\\";
    group.m_permitC2SForwarding = false;
    group.m_permitS2CForwarding = false;
    FillRules(group);
}

// Every common member of an account away from its default.
inline void FillAccount(Account& account)
{
    // Several switches take Yes or No here where a group takes a bool. The names that identify the
    // account are left to the caller.
    account.m_loginAllowed = No;
    account.m_logonType = LogonNetwork;
    account.m_passwordAuth = AuthDisabled;
    account.m_publicKeyAuth = AuthRequired;
    FillKeys(account.m_keys);
    account.m_permitRemoteAdmin = Yes;
    account.m_mapRemoteHomeDir = No;
    account.m_mapRememberedShares = Yes;
    FillShares(account.m_shares);
    FillLogonCommand(account.m_onLogonCmd, u"account-logon.cmd");
    // The logon command is spelled out and the logoff command is left to the default, so both
    // states of m_useDefault are coded.
    account.m_onLogoffCmd.m_useDefault = true;
    account.m_allowSessionJobBreakaway = No;
    account.m_permitTerminalShell = Yes;
    account.m_useDefaultTerminalShell = false;
    account.m_terminalShell = u"powershell.exe";
    account.m_useDefaultInitDir = false;
    account.m_initDir = u"C:\\users\\joe";
    account.m_permitExecRequests = No;
    // An empty prefix with the default switched off is a setting of its own, different from using
    // the default prefix.
    account.m_useDefaultExecReqPrefix = false;
    account.m_execReqPrefix = u"";
    account.m_permitScp = Yes;
    account.m_permitSftp = No;
    account.m_useDefaultSftpRootDir = false;
    account.m_sftpRootDir = u"\\\\nas\\files";
    account.m_permitC2SForwarding = Yes;
    account.m_permitS2CForwarding = No;
    FillRules(account);
}

// Windows groups of the three types, two virtual groups, a Windows and a virtual account.
inline void FillAccess(AccessSection& access)
{
    // A new tree already holds one Windows group, which is filled in place without a commit. The
    // function therefore needs a tree whose Windows group list is not empty.
    Group& everyone = *access.m_winGroups.ElementAt(0);
    FillGroup(everyone);
    AddEntry(access.m_winGroups, [](Group& group) {
        // The priorities 200 and 300 must differ, as a Windows group with the priority of one read
        // before is dropped on loading.
        group.m_priority = 200;
        group.m_groupType = GroupLocal;
        group.m_group = u"Users";
        FillGroup(group);
    });
    AddEntry(access.m_winGroups, [](Group& group) {
        group.m_priority = 300;
        group.m_groupType = GroupDomain;
        group.m_winDomain = u"CORP";
        group.m_group = u"Staff";
        FillGroup(group);
    });
    AddEntry(access.m_virtGroups, [](Group& group) {
        group.m_group = u"Guests";
        group.m_winDomain = u"CORP";
        group.m_winAccount = u"guest-runner";
        FillGroup(group);
    });
    AddEntry(access.m_winAccounts, [](Account& account) {
        account.m_winDomain = u"CORP";
        account.m_winAccount = u"joe";
        // The account refers to the domain group Staff of CORP added above, so the two spellings
        // have to stay the same.
        account.m_specifyGroup = true;
        account.m_groupType = GroupDomain;
        account.m_group = u"Staff";
        FillAccount(account);
    });
    AddEntry(access.m_virtAccounts, [](Account& account) {
        account.m_virtAccount = u"visitor";
        // Protecting the password draws random bytes, so the generator is set up first.
        InitRandom();
        const std::string password = "visitor password";
        account.m_virtPassword.SetPlaintext(reinterpret_cast<const BYTE*>(password.data()), DWORD(password.size()));
        account.m_useDefaultWinAccount = false;
        account.m_winAccount = u"svc-visitor";
        // Names the virtual group added above; renaming one means renaming the other.
        account.m_group = u"Guests";
        FillAccount(account);
    });
}

} // namespace accesstest
