// The group record: a hand-written Windows group decoded and written back byte for byte, the two
// forms, and the rule blobs' own failures and warnings.
#include "HandWrittenRecords.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"
#include "ssh2/tallowin/codec/RecordBlob.h"

#include <gtest/gtest.h>

namespace {

using namespace accesstest;

// Checks both directions against bytes that the encoder didn't make. A round trip alone would miss
// a mistake made in the same way by both sides, such as two swapped members; the member checks
// catch that, and the final comparison shows that nothing was lost.
TEST(GroupRecord, HandWrittenWindowsGroupDecodesAndIsWrittenBackUnchanged)
{
    Group group;
    DecodeGroupBytes(HandWrittenWindowsGroup(), group);
    // Stored as 0000012C, high byte first: 1 * 256 + 44 = 300.
    EXPECT_EQ(group.m_priority, 300u);
    EXPECT_EQ(group.m_groupType, GroupDomain);
    EXPECT_EQ(group.m_winDomain, u"CORP");
    EXPECT_EQ(group.m_group, u"Staff");
    EXPECT_FALSE(group.m_loginAllowed);
    EXPECT_EQ(group.m_logonType, LogonNetwork);
    EXPECT_EQ(group.m_passwordAuth, AuthRequired);
    EXPECT_EQ(group.m_publicKeyAuth, AuthDisabled);
    EXPECT_TRUE(group.m_keys.m_keys.empty());
    EXPECT_FALSE(group.m_permitRemoteAdmin);
    EXPECT_TRUE(group.m_mapRemoteHomeDir && group.m_mapRememberedShares);
    ASSERT_EQ(group.m_shares.EntryCount(), 1u);
    const ShareMapping& share = *group.m_shares.ElementAt(0);
    EXPECT_EQ(share.m_localDrive, u"E:");
    EXPECT_TRUE(share.m_mustUseThisDrive && share.m_specifyCredentials);
    // In memory this is \\s\x, five characters, which matches the stored length of 0A, ten bytes
    // of UTF-16.
    EXPECT_EQ(share.m_remoteDir, u"\\\\s\\x");
    EXPECT_EQ(share.m_username, u"u");
    // The password stays in its protected form: decoding keeps the stored bytes AABBCC as they are
    // and doesn't try to unprotect them.
    EXPECT_EQ(std::string(share.m_password.encrypted.begin(), share.m_password.encrypted.end()), HexToBytes("AABBCC"));
    EXPECT_EQ(group.m_onLogonCmd.m_command, u"a.cmd");
    EXPECT_EQ(group.m_onLogonCmd.m_workDir, u"W");
    EXPECT_TRUE(group.m_onLogonCmd.m_execAsService && group.m_onLogonCmd.m_noLoadProfile);
    // Stored as 0000270F. The validation tests refuse 10000, so this is one below a value known to
    // be refused.
    EXPECT_EQ(group.m_onLogonCmd.m_maxWaitTime, 9999u);
    EXPECT_TRUE(group.m_onLogonCmd.m_allowJobBreakaway);
    EXPECT_FALSE(group.m_onLogonCmd.m_useDefault);
    EXPECT_EQ(group.m_onLogoffCmd.m_command, u"");
    EXPECT_TRUE(group.m_allowSessionJobBreakaway);
    EXPECT_FALSE(group.m_permitTerminalShell);
    EXPECT_EQ(group.m_terminalShell, u"sh");
    EXPECT_EQ(group.m_initDir, u"");
    EXPECT_FALSE(group.m_permitExecRequests);
    EXPECT_EQ(group.m_execReqPrefix, u"x ");
    EXPECT_FALSE(group.m_permitScp);
    EXPECT_TRUE(group.m_permitSftp);
    EXPECT_EQ(group.m_sftpRootDir, u"R");
    EXPECT_FALSE(group.m_permitC2SForwarding);
    EXPECT_TRUE(group.m_permitS2CForwarding);
    // The stored lists replace the defaults (a group's connect and listen lists hold one rule).
    EXPECT_EQ(group.m_connectRules.m_ipRules.EntryCount(), 0u);
    EXPECT_EQ(group.m_listenRules.EntryCount(), 0u);

    EXPECT_EQ(EncodedGroup(group), HandWrittenWindowsGroup());
}

// A virtual group has no priority, type or group domain; its Windows account follows its name.
TEST(GroupRecord, VirtualFormHoldsTheWindowsAccountAfterTheName)
{
    VirtGroup group;
    group.m_group = u"V";
    group.m_winDomain = u"D";
    group.m_winAccount = u"A";
    const std::string bytes = EncodedGroup(group);
    // Three texts of one character, each a four-byte length followed by two bytes of UTF-16 with
    // the low byte first, make 3 * 6 = 18 bytes. The length counts bytes and not characters, so
    // "V" is 00000002 5600.
    EXPECT_EQ(bytes.substr(0, 18), HexToBytes("00000002 5600 00000002 4400 00000002 4100"));

    Group windows;
    windows.m_group = u"V";
    windows.m_winDomain = u"D";
    windows.m_winAccount = u"A";  // not stored in the Windows form
    // The Windows form starts with the default priority 100 (00000064) and the type byte, then
    // puts the domain before the name, the reverse of the virtual form. That is 4 + 1 + 6 + 6 = 17
    // bytes; the 18th is already the login flag, which shows that no Windows account stands
    // between.
    EXPECT_EQ(EncodedGroup(windows).substr(0, 18), HexToBytes("00000064 00 00000002 4400 00000002 5600 01"));

    VirtGroup decoded;
    DecodeGroupBytes(bytes, decoded);
    EXPECT_EQ(decoded.m_group, u"V");
    EXPECT_EQ(decoded.m_winDomain, u"D");
    EXPECT_EQ(decoded.m_winAccount, u"A");
    EXPECT_EQ(EncodedGroup(decoded), bytes);
}

// The caller must supply the counter even though this record holds a priority of its own, 300.
TEST(GroupRecord, WindowsGroupNeedsThePriorityCounter)
{
    Group group;
    const std::string bytes = HandWrittenWindowsGroup();
    CryptoPP::StringStore in(bytes);
    try {
        DecodeGroup(in, group, nullptr, "4.03");
        FAIL() << "no exception";
    } catch (const CryptoPP::InvalidArgument& e) {
        EXPECT_STREQ(e.what(), "DecodeGroup(): nextGroupPriority is null");
    }
    // Nothing was taken from the input: the missing counter is noticed before the first read, so
    // the caller's stream is left where it was.
    EXPECT_EQ(in.MaxRetrievable(), bytes.size());
}

// Two listen rules equal in sort order: one is kept, the decode succeeds.
TEST(GroupRecord, ListenRulesEqualInOrderDecodeIntoOne)
{
    const Group source;  // one default listen rule
    // The listen rules are encoded alone first, to learn the exact bytes to look for inside the
    // whole record.
    std::string listenBlob;
    {
        CryptoPP::StringSink sink(listenBlob);
        CfgEncDec::WriteBlob(
            sink, [&](EncodeContext& context) { return source.m_listenRules.Encode(context); },
            [](ErrorInfo&) { FAIL(); });
    }
    // The blob is a four-byte length, a four-byte count and then the rules. The count must be 1
    // here, because the next line takes everything from offset 8 as a single rule.
    ASSERT_EQ(listenBlob.substr(4, 4), U32(1));
    const std::string rule = listenBlob.substr(8);
    std::string bytes = EncodedGroup(source);
    // Searched from the end because the rule blobs are the last part of the record.
    const size_t at = bytes.rfind(listenBlob);
    ASSERT_NE(at, std::string::npos);
    // Replaces the blob together with its length; String puts the new length in front of the count
    // 2 and the two copies of the rule.
    bytes.replace(at, listenBlob.size(), String(U32(2) + rule + rule));

    Group group;
    DecodeGroupBytes(bytes, group);
    EXPECT_EQ(group.m_listenRules.EntryCount(), 1u);
}

TEST(GroupRecord, KeyOfAnUnknownAlgorithmFailsWithTheKeyText)
{
    ClientKey::KeyData data;
    // A key blob opens with its algorithm name as a length-prefixed text, so this one is well
    // formed up to a name that isn't known.
    data.keyBlob = keyfixtures::Block(String("ssh-foo") + String("x"));
    const CryptoPP::SecByteBlock wire = data.Encode();
    std::string bytes = HandWrittenWindowsGroup();
    // 35 bytes in all. The domain takes 4 + 8 for "CORP" and the name 4 + 10 for "Staff"; the last
    // four are the login, logon type, password and public key bytes. If the hand-written record
    // changes in front of the keys, this sum must follow.
    const size_t keysAt = 4 + 1 + 12 + 14 + 4;  // after priority, type, domain, name and four bytes
    ASSERT_EQ(bytes.substr(keysAt, 4), HexToBytes("00000000"));
    // The zero count becomes one, followed by the key. The record grows at this point and the
    // members after it move along unchanged.
    bytes.replace(keysAt, 4, U32(1) + String(BlobText(wire)));
    Group group;
    CryptoPP::StringStore in(bytes);
    DWORD priority = 100;
    try {
        DecodeGroup(in, group, &priority, "4.03");
        FAIL() << "no exception";
    } catch (const CryptoPP::InvalidDataFormat& e) {
        EXPECT_NE(std::string(e.what()).find("invalid client key"), std::string::npos) << e.what();
    }
}

struct BlobFailureCase {
    const char* name;
    size_t blob;  // 0 connect rules, 1 listen rules, 2 client-to-server, 3 server-to-client
    const char16_t* text;
};

class RuleBlobFailure : public testing::TestWithParam<BlobFailureCase> {};

// A blob whose count promises a rule that is not there fails with its list's text and the
// decoder's trail.
TEST_P(RuleBlobFailure, NamesTheList)
{
    const BlobFailureCase& c = GetParam();
    // The connect blob holds two counts, one for IP rules and one for DNS name rules, so its
    // length is 8; the other three hold a single count in 4 bytes. All start out empty, so only
    // the chosen one can fail.
    std::string blobs[] = {HexToBytes("00000008 00000000 00000000"), HexToBytes("00000004 00000000"),
                           HexToBytes("00000004 00000000"), HexToBytes("00000004 00000000")};
    // The count is raised to 1 but the blob's length still matches its content. The record around
    // it can thus be read, and the failure arises inside the blob.
    blobs[c.blob] = c.blob == 0 ? HexToBytes("00000008 00000001 00000000") : HexToBytes("00000004 00000001");
    std::string bytes = HandWrittenWindowsGroup();
    // Cuts the empty rule blobs off the end so that the changed set can take their place; this
    // works because they are the last thing in the record.
    bytes.resize(bytes.size() - EmptyRuleBlobs().size());
    bytes += blobs[0] + blobs[1] + blobs[2] + blobs[3];
    Group group;
    CryptoPP::StringStore in(bytes);
    DWORD priority = 100;
    try {
        DecodeGroup(in, group, &priority, "4.03");
        FAIL() << "no exception";
    } catch (const CfgEncDec::CEncodeDecodeException& e) {
        // The text must open the message, and the decoder's own "[Error] " reasons are looked for
        // separately, since their wording isn't fixed here.
        EXPECT_EQ(e.Message().rfind(c.text, 0), 0u);
        EXPECT_NE(e.Message().find(u"[Error] "), std::u16string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    GroupRecord, RuleBlobFailure,
    testing::Values(BlobFailureCase{"Connect", 0, u"Error decoding group connect rules: "},
                    BlobFailureCase{"Listen", 1, u"Error decoding group listen rules: "},
                    BlobFailureCase{"C2S", 2, u"Error decoding server-side forwarding C2S rules: "},
                    BlobFailureCase{"S2C", 3, u"Error decoding server-side forwarding S2C rules: "}),
    [](const testing::TestParamInfo<BlobFailureCase>& info) { return info.param.name; });

} // namespace
