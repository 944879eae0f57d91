// The account record: a hand-written virtual account (its logon commands in the account form)
// decoded and written back byte for byte, and a filled Windows account.
#include "HandWrittenRecords.h"

#include <gtest/gtest.h>

namespace {

using namespace accesstest;

TEST(AccountRecord, HandWrittenVirtualAccountDecodesAndIsWrittenBackUnchanged)
{
    // The expected values are written out here instead of being compared with a second decoded
    // object, so a mistake shared by encoder and decoder still shows up as a wrong member.
    VirtAccount account;
    DecodeAccountBytes(HandWrittenVirtualAccount(), account);
    EXPECT_EQ(account.m_virtAccount, u"va");
    // The password member holds raw bytes in a buffer, not text, so it is turned into a byte
    // string before it is compared with the stored form from the fixture.
    const datavect<BYTE>& stored = account.m_virtPassword.buffer;
    EXPECT_EQ(std::string(stored.begin(), stored.end()), StoredPassword);
    EXPECT_FALSE(account.m_useDefaultWinAccount);
    EXPECT_EQ(account.m_winDomain, u"D");
    EXPECT_EQ(account.m_winAccount, u"w");
    EXPECT_EQ(account.m_group, u"vg");
    EXPECT_EQ(account.m_loginAllowed, Yes);
    EXPECT_EQ(account.m_logonType, LogonNetwork);
    EXPECT_EQ(account.m_passwordAuth, AuthRequired);
    EXPECT_EQ(account.m_publicKeyAuth, AuthDisabled);
    // This has to be an ASSERT: the next two lines index element 0, which would be out of bounds
    // on an empty list.
    ASSERT_EQ(account.m_keys.m_keys.size(), 1u);
    EXPECT_EQ(account.m_keys.m_keys[0].GetComment(), "c");
    EXPECT_EQ(account.m_keys.m_keys[0].GetKeyBlob(), DsaKeyBlob());
    EXPECT_EQ(account.m_permitRemoteAdmin, No);
    EXPECT_EQ(account.m_mapRemoteHomeDir, Yes);
    EXPECT_EQ(account.m_mapRememberedShares, UseDefault);
    EXPECT_EQ(account.m_shares.EntryCount(), 0u);
    EXPECT_FALSE(account.m_onLogonCmd.m_useDefault);
    EXPECT_EQ(account.m_onLogonCmd.m_command, u"c");
    EXPECT_TRUE(account.m_onLogonCmd.m_execAsService);
    EXPECT_EQ(account.m_onLogonCmd.m_maxWaitTime, 10u);
    EXPECT_TRUE(account.m_onLogoffCmd.m_useDefault);
    EXPECT_EQ(account.m_allowSessionJobBreakaway, Yes);
    EXPECT_EQ(account.m_permitTerminalShell, No);
    EXPECT_FALSE(account.m_useDefaultTerminalShell);
    EXPECT_EQ(account.m_terminalShell, u"sh");
    EXPECT_TRUE(account.m_useDefaultInitDir);
    EXPECT_EQ(account.m_permitExecRequests, Yes);
    EXPECT_FALSE(account.m_useDefaultExecReqPrefix);
    EXPECT_EQ(account.m_execReqPrefix, u"x");
    EXPECT_EQ(account.m_permitScp, No);
    EXPECT_EQ(account.m_permitSftp, Yes);
    EXPECT_FALSE(account.m_useDefaultSftpRootDir);
    EXPECT_EQ(account.m_sftpRootDir, u"r");
    EXPECT_EQ(account.m_permitC2SForwarding, Yes);
    EXPECT_EQ(account.m_permitS2CForwarding, No);

    // Writing the account back also covers what no line above names: a value lost or reordered in
    // decoding would change these bytes.
    EXPECT_EQ(EncodedAccount(account), HandWrittenVirtualAccount());
}

// A Windows account with every member filled comes back equal, rules, shares and keys included.
TEST(AccountRecord, FilledWindowsAccountRoundTrips)
{
    Account source;
    source.m_winDomain = u"CORP";
    source.m_winAccount = u"joe";
    source.m_specifyGroup = true;
    source.m_groupType = GroupLocal;
    source.m_group = u"Users";
    // The identity and group are set by hand above; the two shares, the DNS name rule, the
    // forwarding entry and the key counted below are not added by this test itself, so those
    // counts depend on FillAccount.
    FillAccount(source);
    const std::string bytes = EncodedAccount(source);

    Account account;
    DecodeAccountBytes(bytes, account);
    EXPECT_EQ(account.m_winAccount, u"joe");
    EXPECT_TRUE(account.m_specifyGroup);
    EXPECT_EQ(account.m_groupType, GroupLocal);
    EXPECT_EQ(account.m_shares.EntryCount(), 2u);
    EXPECT_EQ(account.m_connectRules.m_dnsNameRules.EntryCount(), 1u);
    EXPECT_EQ(account.m_srvSideFwding.m_s2c.EntryCount(), 1u);
    EXPECT_EQ(account.m_keys.m_keys.size(), 1u);
    // Comparing a second encoding with the first stands in for comparing members one by one. A
    // member that both encodings leave out would not be noticed here, which is why some are also
    // checked directly.
    EXPECT_EQ(EncodedAccount(account), bytes);
}

} // namespace
