// Files of older versions, written by the old-layout writer, decoded through the container: one
// row per version gate and conversion, each with a file just before and one at its gate.
#include "OldLayoutWriter.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/codec/CodecExceptions.h"
#include "ssh2/tallowin/codec/RecordBlob.h"
#include "ssh2/tallowin/codec/SettingsHeader.h"

#include <cryptopp/filters.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace oldlayout;

// Cuts each unit down to one char, which is right only for ASCII texts like the ones compared
// here.
std::string NarrowText(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::string Text(const DuDarString& text) { return std::string(text.c_str(), text.size()); }

// A file of version whose group and account lists are valid for it: the one group is the
// everyone group (named and then declared the everyone group from 3.27 to before 3.95).
OldFile BaseFile(const std::string& version)
{
    OldFile file;
    file.version = version;
    // The range includes 3.27 and excludes 3.95, so a 3.30 or 3.90 file gets a named group and a
    // 3.26 or 3.95 file an unnamed one. The minor parts compare as text, which the version numbers
    // here are written for.
    const bool named = CompareSettingsVersions(version, "3.27") >= 0 && CompareSettingsVersions(version, "3.95") < 0;
    file.winGroups = {OldWinGroup(version, named ? u"Everyone" : u"")};
    file.everyoneName = u"Everyone";
    file.proxyProfiles = ProfilesOf({"Default"});
    // One rule with address 0 and no significant bits. Validation demands at least one host rule,
    // so without it the base file would be refused from 3.27 on.
    file.hostRules = IpHostRulesOf({{0, 0}});
    return file;
}

template <class Record>
std::string RecordBytes(const Record& record)
{
    // Encodes a record to plain bytes, the form in which OldRules carries its rules. An Encode
    // result of 0 counts as a failure.
    std::string bytes;
    CfgEncDec::FilterEncodeContext context(new CryptoPP::StringSink(bytes));
    EXPECT_NE(record.Encode(context), 0u);
    return bytes;
}

// Rule blobs with one IP connect rule and one client-to-server rule, both without a proxy profile.
// A group's default connect rule naming connectProfile, and a client-to-server rule naming none;
// with withDnsNameRule also a DNS-name connect rule naming none.
OldRules RulesWithoutProfiles(const char* connectProfile = "", bool withDnsNameRule = false)
{
    ConnectRules connect;
    // Relies on a new ConnectRules already holding an IP rule at index 0; that rule is changed,
    // not added.
    connect.m_ipRules.ElementAt(0)->m_instr.m_proxyProfile = DuDarString(connectProfile);
    if (withDnsNameRule) {
        DnsNameConnectRule* dnsRule = connect.m_dnsNameRules.CreateNew();
        dnsRule->m_dnsNameRule.m_dnsName = DuDarString("intranet.example.com");
        // Emptied explicitly, so that the row does not depend on the profile a new rule starts
        // with.
        dnsRule->m_instr.m_proxyProfile = DuDarString();
        EXPECT_EQ(connect.m_dnsNameRules.CommitNew(), InsertDone);
    }
    RuleList<SrvSideC2SRule> c2s;
    SrvSideC2SRule* rule = c2s.CreateNew();
    // Listens on 127.0.0.1. The rule's proxy profile is not set here, and the rows that expect a
    // fallback profile count on it being empty.
    rule->m_nListenIntf = 0x7F000001;
    rule->m_nListenPort = 8080;
    rule->m_sTargetHost = DuDarString("intranet.example.com");
    rule->m_nTargetPort = 80;
    EXPECT_EQ(c2s.CommitNew(), InsertDone);
    OldRules rules;
    rules.connectRules = RecordBytes(connect);
    rules.c2s = RecordBytes(c2s);
    return rules;
}

// This and C2SProfile return references into the group, so the settings that own it must outlive
// them. Both look at the first rule only.
const DuDarString& ConnectProfile(const Group& group) { return group.m_connectRules.m_ipRules.ElementAt(0)->m_instr.m_proxyProfile; }
const DuDarString& C2SProfile(const Group& group) { return group.m_srvSideFwding.m_c2s.ElementAt(0)->m_sProxyProfile; }

// One file and what must come out of it. A field that the version does not have is compared with
// the default tree, a field that it does have with the value put into the file.
struct VersionGateCase {
    const char* name;
    const char* version;
    // Null for rows that use the base file as it is.
    std::function<void(OldFile&)> prepare;
    std::function<void(const SettingsRoot& tree, const SettingsRoot& defaults)> expect;
};

const SessionSection& Session(const SettingsRoot& tree) { return tree.m_session; }
const LoggingSection& LoggingOf(const SettingsRoot& tree) { return tree.m_server.m_logging; }

// Shared by the rows on both sides of the 3.95 gate, so the differing result comes from the
// version alone.
void TwoBindings(OldFile& f) { f.bindings = {{0x0A000001, 2222}, {0x0A000002, 2223}}; }
// Only aes256-cbc, hmac-sha1 and zlib on.
void AllAlgorithmsOff(OldFile& f)
{
    // The first five flags are the key exchange methods, and index 5 is the first cipher. One
    // cipher, one MAC and one compression method stay on because validation refuses a file without
    // them; an empty key exchange set is allowed.
    f.algs.fill(false);
    f.algs[5] = f.algs[14] = f.algs[19] = true;
}

// clang-format off
const VersionGateCase Cases[] = {
    {"one binding without a count before 3.95", "3.90", TwoBindings, [](const SettingsRoot& t, const SettingsRoot&) {
         ASSERT_EQ(t.m_server.m_bindings.EntryCount(), 1u);
         EXPECT_EQ(t.m_server.m_bindings.ElementAt(0)->m_interface, 0x0A000001u);
         EXPECT_EQ(t.m_server.m_bindings.ElementAt(0)->m_port, 2222u); }},
    {"counted bindings from 3.95", "3.95", TwoBindings, [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(t.m_server.m_bindings.EntryCount(), 2u); }},
    {"accept delay absent before 3.30", "3.28", nullptr, [](const SettingsRoot& t, const SettingsRoot& d) {
         EXPECT_EQ(t.m_server.m_acceptDelayMs, d.m_server.m_acceptDelayMs);
         EXPECT_EQ(t.m_server.m_omitVersion, d.m_server.m_omitVersion); }},
    {"accept delay from 3.30", "3.30", nullptr, [](const SettingsRoot& t, const SettingsRoot&) {
         // The row prepares nothing, so 250 is what the old-layout writer's own file data holds.
         EXPECT_EQ(t.m_server.m_acceptDelayMs, 250u);
         EXPECT_TRUE(t.m_server.m_omitVersion); }},
    {"one log level before 3.12", "3.10", [](OldFile& f) { f.oldLogLevel = 1; }, [](const SettingsRoot& t, const SettingsRoot& d) {
         // The single old level is applied to both the event log and the log file, and both event
         // lists are rebuilt from it. The expected flags are computed with SetToLogLevel so that
         // they follow its definition.
         EventList level1;
         level1.SetToLogLevel(1);
         EXPECT_EQ(LoggingOf(t).m_eventLogLevel, 1);
         EXPECT_EQ(LoggingOf(t).m_logFileLevel, 1);
         EXPECT_EQ(LoggingOf(t).m_eventLogEventList.m_flags, level1.m_flags);
         EXPECT_EQ(LoggingOf(t).m_logFileEventList.m_flags, level1.m_flags);
         EXPECT_EQ(LoggingOf(t).m_logToEventLog, LoggingOf(d).m_logToEventLog);
         EXPECT_EQ(LoggingOf(t).m_logFileDir, LoggingOf(d).m_logFileDir);
         EXPECT_EQ(LoggingOf(t).m_logFileCodePage, LoggingOf(d).m_logFileCodePage); }},
    {"old custom level taken unchanged", "3.10", [](OldFile& f) { f.oldLogLevel = 9; }, [](const SettingsRoot& t, const SettingsRoot& d) {
         // Level 9 is custom and no event list is built from it. Both lists end up with the
         // defaults of the event log's list; the log file's list is compared with that one too,
         // not with its own default.
         EXPECT_EQ(LoggingOf(t).m_eventLogLevel, 9);
         EXPECT_EQ(LoggingOf(t).m_logFileLevel, 9);
         EXPECT_EQ(LoggingOf(t).m_eventLogEventList.m_flags, LoggingOf(d).m_eventLogEventList.m_flags);
         EXPECT_EQ(LoggingOf(t).m_logFileEventList.m_flags, LoggingOf(d).m_eventLogEventList.m_flags); }},
    {"old log path from 3.12", "3.12", nullptr, [](const SettingsRoot& t, const SettingsRoot& d) {
         EXPECT_TRUE(LoggingOf(t).m_logToEventLog);
         EXPECT_EQ(LoggingOf(t).m_eventLogLevel, 3);
         // These versions store the path of the log file, and only its directory part is kept. The
         // rollover settings are not in the file yet and stay at their defaults.
         EXPECT_EQ(NarrowText(LoggingOf(t).m_logFileDir), "E:\\old");
         EXPECT_EQ(LoggingOf(t).m_logFileRolloverMb, LoggingOf(d).m_logFileRolloverMb);
         EXPECT_EQ(LoggingOf(t).m_logFileCodePage, 1252u); }},
    {"old log path without a separator", "3.90", [](OldFile& f) { f.oldLogPath = u"app.log"; }, [](const SettingsRoot& t, const SettingsRoot& d) {
         // A bare file name has no directory part to take over, so the default directory stays.
         EXPECT_EQ(LoggingOf(t).m_logFileDir, LoggingOf(d).m_logFileDir); }},
    {"log directory and rollover from 3.95", "3.95", nullptr, [](const SettingsRoot& t, const SettingsRoot&) {
         // The directory is now a field of its own. It differs from the one in the old path, so
         // the value shows which of the two was read.
         EXPECT_EQ(NarrowText(LoggingOf(t).m_logFileDir), "D:\\logs");
         EXPECT_EQ(LoggingOf(t).m_logFileRolloverMb, 7u);
         EXPECT_EQ(LoggingOf(t).m_logFileRolloverRepeatHr, 6); }},
    {"old re-exchange before 3.09", "3.07", [](OldFile& f) { f.oldStartReexchange = false; f.startReexchange = true; }, [](const SettingsRoot& t, const SettingsRoot& d) {
         // The old and the new field are set to opposite values in this row and the next. False
         // can therefore come only from the field that belongs to the version.
         EXPECT_FALSE(Session(t).m_startReexchange);
         EXPECT_EQ(Session(t).m_keepAliveTimeout, Session(d).m_keepAliveTimeout); }},
    {"re-exchange in the session from 3.09", "3.09", [](OldFile& f) { f.oldStartReexchange = true; f.startReexchange = false; }, [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_FALSE(Session(t).m_startReexchange);
         // The keep-alive timeout comes with the same gate: the default at 3.07, the file's value
         // here.
         EXPECT_EQ(Session(t).m_keepAliveTimeout, 33u); }},
    {"plug-ins absent before 3.25", "3.20", nullptr, [](const SettingsRoot& t, const SettingsRoot& d) {
         EXPECT_EQ(t.m_server.m_ext.m_sftpPlugins, d.m_server.m_ext.m_sftpPlugins);
         EXPECT_EQ(t.m_server.m_gorvat.m_maxBufWidth, 120u); }},
    {"plug-ins from 3.25", "3.25", nullptr, [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(NarrowText(t.m_server.m_ext.m_sftpPlugins), "plug"); }},
    {"128-bit ciphers cleared before 3.07", "3.00", nullptr, [](const SettingsRoot& t, const SettingsRoot&) {
         // Flags 2 and 3 are switched off for files this old, and flag 4 staying on shows that the
         // clearing stops there.
         EXPECT_FALSE(t.m_algs.m_encr.Flag(2));
         EXPECT_FALSE(t.m_algs.m_encr.Flag(3));
         EXPECT_TRUE(t.m_algs.m_encr.Flag(4)); }},
    {"key exchange at its defaults before 3.30", "3.28", AllAlgorithmsOff, [](const SettingsRoot& t, const SettingsRoot& d) {
         // The file has the key exchange flags off, but a 3.28 layout does not carry them, so the
         // defaults must show through.
         for (size_t i = 0; i < 5; ++i)
             EXPECT_EQ(t.m_algs.m_kex.Flag(i), d.m_algs.m_kex.Flag(i)) << i;
         EXPECT_TRUE(t.m_algs.m_encr.Flag(0));
         EXPECT_FALSE(t.m_algs.m_encr.Flag(2));
         // The list of names follows the flags that were read: with only flag 0 on, it holds one
         // name.
         EXPECT_EQ(t.m_algs.m_encr.m_encrNames, "aes256-cbc"); }},
    {"two key exchange methods from 3.30", "3.30", AllAlgorithmsOff, [](const SettingsRoot& t, const SettingsRoot& d) {
         // Just the first two flags are taken from the file, where they are off. The third keeps
         // its default, whatever the file data says.
         EXPECT_FALSE(t.m_algs.m_kex.Flag(0));
         EXPECT_FALSE(t.m_algs.m_kex.Flag(1));
         EXPECT_EQ(t.m_algs.m_kex.Flag(2), d.m_algs.m_kex.Flag(2)); }},
    {"every key exchange method from 3.95", "3.95", AllAlgorithmsOff, [](const SettingsRoot& t, const SettingsRoot&) {
         for (size_t i = 0; i < 5; ++i)
             EXPECT_FALSE(t.m_algs.m_kex.Flag(i)) << i; }},
    {"session fields before their gates", "3.07", nullptr, [](const SettingsRoot& t, const SettingsRoot& d) {
         // The banner file and the number of login attempts are already read at this version,
         // while the fields with later gates keep their defaults.
         EXPECT_EQ(NarrowText(Session(t).m_bannerFile), "banner.txt");
         EXPECT_EQ(Session(t).m_maxLoginAttempts, 4u);
         EXPECT_EQ(Session(t).m_loginAttemptDelay, Session(d).m_loginAttemptDelay);
         EXPECT_EQ(Session(t).m_ipBlockWindowSecs, Session(d).m_ipBlockWindowSecs);
         EXPECT_EQ(Session(t).m_sessionTimeout, Session(d).m_sessionTimeout);
         EXPECT_EQ(Session(t).m_maxSubsequentFaultBytes, Session(d).m_maxSubsequentFaultBytes); }},
    {"login attempt delay lowered from 3.12", "3.12", [](OldFile& f) { f.loginAttemptDelay = 5000; }, [](const SettingsRoot& t, const SettingsRoot&) {
         // The file says 5000, but validation accepts no more than 999. Without the lowering the
         // whole file would be refused.
         EXPECT_EQ(Session(t).m_loginAttemptDelay, 999u);
         EXPECT_EQ(Session(t).m_sessionTimeout, 44u); }},
    {"fault tolerance from 3.26", "3.26", nullptr, [](const SettingsRoot& t, const SettingsRoot& d) {
         // At 3.26 the fault limit is read, but the ip blocking fields are still defaults, since
         // their gate is 3.30.
         EXPECT_EQ(Session(t).m_maxSubsequentFaultBytes, 55u);
         EXPECT_EQ(Session(t).m_ipBlockThreshold, Session(d).m_ipBlockThreshold); }},
    {"ip blocking from 3.30", "3.30", nullptr, [](const SettingsRoot& t, const SettingsRoot& d) {
         EXPECT_EQ(Session(t).m_ipBlockThreshold, 6u);
         EXPECT_EQ(Session(t).m_clearPwFromCacheOnFailure, Session(d).m_clearPwFromCacheOnFailure); }},
    {"password cache switch from 3.31", "3.31", [](OldFile& f) { f.clearPwFromCacheOnFailure = false; }, [](const SettingsRoot& t, const SettingsRoot& d) {
         EXPECT_FALSE(Session(t).m_clearPwFromCacheOnFailure);
         EXPECT_EQ(Session(t).m_kerberos5Auth, Session(d).m_kerberos5Auth);
         EXPECT_EQ(Session(t).m_pwCacheAutoSave, Session(d).m_pwCacheAutoSave); }},
    {"authentication methods from 3.95", "3.95", nullptr, [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(Session(t).m_kerberos5Auth, 3);
         EXPECT_EQ(Session(t).m_ntlmAuth, 1);
         EXPECT_EQ(Session(t).m_pwCacheAutoSave, 1); }},
    {"no domain order before 4.03", "4.01", [](OldFile& f) { f.domains = {{5, u"CORP"}}; }, [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(t.m_domainOrder.EntryCount(), 0u); }},
    {"domain order from 4.03, a repeated domain dropped", "4.03", [](OldFile& f) { f.domains = {{5, u"CORP"}, {7, u"corp"}, {1, u""}}; }, [](const SettingsRoot& t, const SettingsRoot&) {
         // The second entry equals the first except for case and is dropped with its priority 7.
         // The remaining two are in order of priority, so the unnamed domain with 1 comes before
         // CORP with 5.
         ASSERT_EQ(t.m_domainOrder.EntryCount(), 2u);
         EXPECT_EQ(t.m_domainOrder.ElementAt(0)->m_priority, 1u);
         EXPECT_EQ(NarrowText(t.m_domainOrder.ElementAt(1)->m_domain), "CORP"); }},
    {"default proxy profiles before 3.26", "3.25", [](OldFile& f) { f.proxyProfiles = ProfilesOf({"Other"}); }, [](const SettingsRoot& t, const SettingsRoot&) {
         // The profile "Other" given to the file must not appear; the list is the default one with
         // its single "Default" profile.
         ASSERT_EQ(t.m_proxyProfiles.EntryCount(), 1u);
         EXPECT_EQ(Text(t.m_proxyProfiles.ElementAt(0)->m_profileName), "Default"); }},
    {"proxy profiles from 3.26", "3.26", [](OldFile& f) { f.proxyProfiles = ProfilesOf({"Other"}); }, [](const SettingsRoot& t, const SettingsRoot&) {
         ASSERT_EQ(t.m_proxyProfiles.EntryCount(), 1u);
         EXPECT_EQ(Text(t.m_proxyProfiles.ElementAt(0)->m_profileName), "Other"); }},
    {"the unnamed profile named and referenced before 3.28", "3.27", [](OldFile& f) {
         // Default and Default0 are taken, so the unnamed profile has to become Default1. Rules
         // without a profile sit in both a group and an account, so the references of both must be
         // filled in.
         f.proxyProfiles = ProfilesOf({"", "Default", "Default0"});
         f.winGroups = {OldWinGroup(f.version, u"Everyone", RulesWithoutProfiles())};
         f.winAccounts = {OldWinAccount(f.version, u"", u"joe", 1, RulesWithoutProfiles())}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         // Still three profiles: the renamed one replaces the unnamed one, and no lookup by an
         // empty name succeeds any more.
         ASSERT_EQ(t.m_proxyProfiles.EntryCount(), 3u);
         EXPECT_EQ(t.m_proxyProfiles.FindByName(DuDarString()), nullptr);
         ASSERT_NE(t.m_proxyProfiles.FindByName(DuDarString("Default1")), nullptr);
         EXPECT_EQ(t.m_proxyProfiles.EntryIdAt(2), 4u);  // a new id, in its sorted place
         EXPECT_EQ(Text(ConnectProfile(*t.m_access.m_winGroups.ElementAt(0))), "Default1");
         EXPECT_EQ(Text(C2SProfile(*t.m_access.m_winGroups.ElementAt(0))), "Default1");
         const Account& joe = *t.m_access.m_winAccounts.ElementAt(0);
         EXPECT_EQ(Text(joe.m_srvSideFwding.m_c2s.ElementAt(0)->m_sProxyProfile), "Default1"); }},
    {"3.28 references the first profile without a Default one", "3.28", [](OldFile& f) {
         // The profiles are given out of order. Alpha is the first after sorting and becomes the
         // fallback, while the explicit reference to Beta must survive.
         f.proxyProfiles = ProfilesOf({"Beta", "Alpha"});
         f.winGroups = {OldWinGroup(f.version, u"Everyone", RulesWithoutProfiles("Beta"))}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(Text(C2SProfile(*t.m_access.m_winGroups.ElementAt(0))), "Alpha");
         EXPECT_EQ(Text(ConnectProfile(*t.m_access.m_winGroups.ElementAt(0))), "Beta"); }},
    {"3.28 gives empty connect references the fallback profile too", "3.28", [](OldFile& f) {
         // Empties the references in the IP connect rule, the DNS-name connect rule and the
         // client-to-server rule, for a group and an account alike. A conversion that skips one of
         // these places is caught.
         f.proxyProfiles = ProfilesOf({"Beta", "Alpha"});
         f.winGroups = {OldWinGroup(f.version, u"Everyone", RulesWithoutProfiles("", true))};
         f.winAccounts = {OldWinAccount(f.version, u"CORP", u"joe", 1, RulesWithoutProfiles("", true))}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         const Group& everyone = *t.m_access.m_winGroups.ElementAt(0);
         const Account& joe = *t.m_access.m_winAccounts.ElementAt(0);
         // The cast gives both list elements the same pointer type, so the same two checks can run
         // on the group's and the account's rules.
         for (const ConnectRules* rules : {&everyone.m_connectRules, static_cast<const ConnectRules*>(&joe.m_connectRules)}) {
             EXPECT_EQ(Text(rules->m_ipRules.ElementAt(0)->m_instr.m_proxyProfile), "Alpha");
             EXPECT_EQ(Text(rules->m_dnsNameRules.ElementAt(0)->m_instr.m_proxyProfile), "Alpha");
         }
         EXPECT_EQ(Text(C2SProfile(everyone)), "Alpha");
         EXPECT_EQ(Text(joe.m_srvSideFwding.m_c2s.ElementAt(0)->m_sProxyProfile), "Alpha"); }},
    {"3.28 references the Default profile", "3.28", [](OldFile& f) {
         // Alpha comes first in order, but a profile named Default is preferred. Together with the
         // row without one this gives the rule: Default if it exists, otherwise the first.
         f.proxyProfiles = ProfilesOf({"Alpha", "Default"});
         f.winGroups = {OldWinGroup(f.version, u"Everyone", RulesWithoutProfiles("Alpha"))}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(Text(C2SProfile(*t.m_access.m_winGroups.ElementAt(0))), "Default"); }},
    {"one everyone group without a count before 3.27", "3.00", [](OldFile& f) {
         // The account named "<<all others>>" is not kept as an account. Its login setting passes
         // to the everyone group instead: 2 denies the login here, and 1 allows it in the next
         // row.
         f.winAccounts = {OldWinAccount(f.version, u"", u"<<all others>>", 2), OldWinAccount(f.version, u"", u"joe")}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         ASSERT_EQ(t.m_access.m_winGroups.EntryCount(), 1u);
         const Group& everyone = *t.m_access.m_winGroups.ElementAt(0);
         EXPECT_EQ(everyone.m_groupType, GroupEveryone);
         // The group has no priority in such a file and gets 100, the number that the first group
         // receives.
         EXPECT_EQ(everyone.m_priority, 100u);
         EXPECT_FALSE(everyone.m_loginAllowed);
         ASSERT_EQ(t.m_access.m_winAccounts.EntryCount(), 1u);
         EXPECT_EQ(NarrowText(t.m_access.m_winAccounts.ElementAt(0)->m_winAccount), "joe");
         EXPECT_EQ(t.m_access.m_virtGroups.EntryCount(), 0u); }},
    {"all others allowed before 3.27", "3.26", [](OldFile& f) {
         f.winAccounts = {OldWinAccount(f.version, u"", u"<<all others>>", 1)}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_TRUE(t.m_access.m_winGroups.ElementAt(0)->m_loginAllowed);
         EXPECT_EQ(t.m_access.m_winAccounts.EntryCount(), 0u); }},
    {"local groups numbered from 100 and the everyone group named", "3.30", [](OldFile& f) {
         // Groups get their priorities from their place in the file, 100 + 20 for each step: 100,
         // 120, 140. The everyone name is matched without regard to case, so "users" finds
         // "Users".
         f.winGroups = {OldWinGroup(f.version, u"Admins"), OldWinGroup(f.version, u"Users"), OldWinGroup(f.version, u"Guests")};
         f.everyoneName = u"users"; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         const WinGroupList& groups = t.m_access.m_winGroups;
         ASSERT_EQ(groups.EntryCount(), 3u);
         EXPECT_EQ(groups.ElementAt(0)->m_priority, 100u);
         EXPECT_EQ(groups.ElementAt(0)->m_groupType, GroupLocal);
         EXPECT_EQ(groups.ElementAt(1)->m_priority, 120u);
         EXPECT_EQ(groups.ElementAt(1)->m_groupType, GroupEveryone);
         // The everyone group is told by its type from here on, so its name is emptied while the
         // local groups keep theirs.
         EXPECT_TRUE(groups.ElementAt(1)->m_group.empty());
         EXPECT_EQ(groups.ElementAt(2)->m_priority, 140u);
         EXPECT_EQ(NarrowText(groups.ElementAt(2)->m_group), "Guests"); }},
    {"an unknown everyone name changes nothing", "3.27", [](OldFile& f) {
         // No group has this name, so none is converted and the file is still accepted with a
         // local group only.
         f.winGroups = {OldWinGroup(f.version, u"Admins")};
         f.everyoneName = u"nobody"; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(t.m_access.m_winGroups.ElementAt(0)->m_groupType, GroupLocal); }},
    {"accounts without a name dropped before 3.28", "3.27", [](OldFile& f) {
         // The account without a name disappears without an error, and the one after it keeps both
         // its domain and its name.
         f.winAccounts = {OldWinAccount(f.version, u"", u""), OldWinAccount(f.version, u"CORP", u"joe")}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         ASSERT_EQ(t.m_access.m_winAccounts.EntryCount(), 1u);
         EXPECT_EQ(NarrowText(t.m_access.m_winAccounts.ElementAt(0)->m_winDomain), "CORP");
         EXPECT_EQ(NarrowText(t.m_access.m_winAccounts.ElementAt(0)->m_winAccount), "joe"); }},
    {"virtual lists from 3.95", "3.95", [](OldFile& f) {
         f.winGroups = {OldWinGroup(f.version, u"")}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         EXPECT_EQ(t.m_access.m_virtGroups.EntryCount(), 0u);
         // The priority now comes from the file. Numbering by place would have given the single
         // group 100.
         EXPECT_EQ(t.m_access.m_winGroups.ElementAt(0)->m_priority, 500u); }},
    {"old host list before 3.27", "3.26", [](OldFile& f) {
         // The old list allows values that the new rules do not. 40 significant bits exceed the
         // limit of 32 and are lowered to it, since validation refuses more.
         f.oldHostRules = {{0x0A000000, 40, false}, {0, 0, true}, {0x0A000000, 8, true}}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         const auto& rules = t.m_access.m_hosts.m_ipRules;
         ASSERT_EQ(rules.EntryCount(), 2u);  // 10.0.0.0 twice: the second is equal in order
         EXPECT_EQ(rules.ElementAt(0)->m_ipRule.m_ip, 0x0A000000u);
         EXPECT_EQ(rules.ElementAt(0)->m_ipRule.m_sigBits, 32);
         EXPECT_FALSE(rules.ElementAt(0)->m_instr.m_allowConnect);
         EXPECT_TRUE(rules.ElementAt(1)->m_instr.m_allowConnect);
         EXPECT_EQ(t.m_access.m_hosts.m_dnsNameRules.EntryCount(), 0u); }},
    {"old host list addresses keep only their significant bits", "3.12", [](OldFile& f) {
         f.oldHostRules = {{0x0A0B0C0D, 16, true}, {0x00004000, 0, true}}; },
     [](const SettingsRoot& t, const SettingsRoot&) {
         const auto& rules = t.m_access.m_hosts.m_ipRules;
         ASSERT_EQ(rules.EntryCount(), 2u);
         EXPECT_EQ(rules.ElementAt(0)->m_ipRule.m_ip, 0x0A0B0000u);
         EXPECT_EQ(rules.ElementAt(1)->m_ipRule.m_ip, 0u); }},
    {"host rules blob from 3.27", "3.27", [](OldFile& f) { f.hostRules = IpHostRulesOf({{0xC0A80000, 16}}); }, [](const SettingsRoot& t, const SettingsRoot&) {
         ASSERT_EQ(t.m_access.m_hosts.m_ipRules.EntryCount(), 1u);
         EXPECT_EQ(t.m_access.m_hosts.m_ipRules.ElementAt(0)->m_ipRule.m_sigBits, 16); }},
};
// clang-format on

std::string Decoded(const OldFile& file, PellmarSettings& settings)
{
    // Kept in a named variable because the store reads from this memory while Decode runs.
    const std::string bytes = WriteOldLayout(file);
    CryptoPP::StringStore store(bytes);
    // Returns an empty text on success and the status otherwise, so comparing with "" prints the
    // reason when a file is refused.
    return settings.Decode(store) ? "" : NarrowText(settings.Status());
}

class VersionGateTest : public testing::TestWithParam<VersionGateCase> {};

TEST_P(VersionGateTest, ReadsTheLayoutOfItsVersion)
{
    // The valid base file comes first and the row's change second. A prepare function thus
    // replaces just the parts it is about, and the rest keeps the file acceptable to validation.
    OldFile file = BaseFile(GetParam().version);
    if (GetParam().prepare)
        GetParam().prepare(file);
    PellmarSettings settings(false);
    ASSERT_EQ(Decoded(file, settings), "");
    // A new tree supplies the defaults, so the rows need not repeat default values as numbers.
    const SettingsRoot defaults;
    GetParam().expect(settings.Settings(), defaults);
}

INSTANTIATE_TEST_SUITE_P(Gates, VersionGateTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<VersionGateCase>& info) {
                             // Turns the row's sentence into a test name by replacing spaces,
                             // commas and dots. The results must still differ from one another.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Takes the oldest version used in the rows through a full round: decoded, encoded again and read
// by a second container, which also validates it.
TEST(VersionGates, OldFilesSaveAsTheCurrentVersionAndReadBack)
{
    PellmarSettings settings(false);
    ASSERT_EQ(Decoded(BaseFile("3.00"), settings), "");
    std::string saved;
    {
        CryptoPP::StringSink sink(saved);
        ASSERT_TRUE(settings.Encode(sink));
    }
    // Skips the four length bytes and takes the 12 characters of the header text.
    EXPECT_EQ(saved.substr(4, 12), "Pellmar 4.03");
    PellmarSettings reread(false);
    CryptoPP::StringStore store(saved);
    EXPECT_TRUE(reread.Decode(store)) << NarrowText(reread.Status());
}

TEST(VersionGates, RefusalsOfOldFiles)
{
    struct Case {
        OldFile file;
        const char* failure;
    };
    // Only the version text changes after the file is built. 10.0 must be refused as newer, which
    // needs the major part to be compared as a number; as text it would come before 4.03.
    OldFile newer = BaseFile("4.03");
    newer.version = "10.0";
    OldFile emptyReference = BaseFile("3.30");
    // The same empty references that a 3.28 file gets filled in, here one version gate later.
    emptyReference.winGroups = {OldWinGroup("3.30", u"Everyone", RulesWithoutProfiles())};
    OldFile cut = BaseFile("3.00");
    // 3.00 reads the old host list, so emptying that list leaves the tree without a host rule.
    cut.oldHostRules.clear();
    const Case cases[] = {
        {newer, "unsupported configuration version"},
        // After 3.28 an empty reference stays, and validation refuses it (3.28 fills it in).
        {emptyReference, "undefined proxy profiles referenced in group ip connect rule data"},
        {cut, "at least one rule should be present in the access control host list"},
    };
    for (const Case& c : cases) {
        PellmarSettings settings(false);
        EXPECT_EQ(Decoded(c.file, settings), c.failure) << c.file.version;
    }
}

} // namespace
