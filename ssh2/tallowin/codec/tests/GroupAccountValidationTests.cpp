// The checks of groups and accounts: a filled tree passes, and each row changes one member of it
// and expects the first failing check's message.
#include "AccessRecordSupport.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"
#include "ssh2/tallowin/codec/GroupAccountValidation.h"
#include "ssh2/tallowin/codec/PellmarSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace accesstest;

// The filled tree's lists in their sorted order.
Group& Everyone(SettingsRoot& t) { return *t.m_access.m_winGroups.ElementAt(0); }
// Lookup is by position and not by name, so a record stays reachable after a row has changed its
// name. The row FirstCheckOfARecord depends on this: it clears the local group's name and then
// calls LocalGroup again to change the logon type of the same record.
Group& LocalGroup(SettingsRoot& t) { return *t.m_access.m_winGroups.ElementAt(1); }
Group& DomainGroup(SettingsRoot& t) { return *t.m_access.m_winGroups.ElementAt(2); }
// Returned as the base Group, so rows can change the members it shares with Windows groups. The
// same index 0 in m_winGroups is a different record, Everyone, because the two kinds are kept in
// separate lists.
Group& VirtualGroup(SettingsRoot& t) { return *t.m_access.m_virtGroups.ElementAt(0); }
Account& WinAccount(SettingsRoot& t) { return *t.m_access.m_winAccounts.ElementAt(0); }
// Some account rows, such as AccountPublicKeyAuth and AccountListenRule, make their change here
// and not in the Windows account, so the "invalid account ..." messages are exercised for both
// kinds of account.
Account& VirtualAccount(SettingsRoot& t) { return *t.m_access.m_virtAccounts.ElementAt(0); }

// Builds a new tree on every call, so a change made by one test or row can't reach the next. The
// accessors above return references into this tree, which makes them valid only while the returned
// pointer is alive.
std::unique_ptr<SettingsRoot> FilledTree()
{
    auto tree = std::make_unique<SettingsRoot>();
    // Fills just the access part. The proxy profiles that connect and forwarding rules are checked
    // against stay as the SettingsRoot constructor leaves them.
    FillAccess(tree->m_access);
    return tree;
}

// The baseline for all mutation rows: a row proves something only if the unchanged tree passes,
// since the first failure hides later ones.
TEST(GroupAccountValidation, FilledTreePasses)
{
    auto tree = FilledTree();
    // Makes sure that index 0 holds the expected virtual group before the result is trusted;
    // ASSERT ends the test here if FillAccess or the sort order has changed.
    ASSERT_EQ(VirtualGroup(*tree).m_group, u"Guests");
    // No failure becomes an empty text, so when a check does fail, the test output shows its
    // message and not just that there was one.
    EXPECT_EQ(FirstAccessListFailure(*tree).value_or(u""), u"");
}

// One row of the table below: a change to a filled tree and the message it must lead to. To cover
// a new check, add a row; the name must be unique and made of letters, digits or underscores,
// because it becomes part of the test's name.
struct MutationCase {
    const char* name;
    // Gets a tree that no other row has touched. It may change more than one member, as the last
    // three rows do to show which of two failures is reported.
    std::function<void(SettingsRoot&)> mutate;
    const char16_t* message;  // a prefix ending in ": " is followed by the collector's reasons
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MutationCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }

class GroupAccountMutation : public testing::TestWithParam<MutationCase> {};

// Applies the row's change to a fresh tree and runs all group and account checks over it, not just
// the one the row is about. The row therefore also fails if its change trips an earlier check
// first.
TEST_P(GroupAccountMutation, FailsWithItsMessage)
{
    const MutationCase& c = GetParam();
    auto tree = FilledTree();
    c.mutate(*tree);
    // A tree that passes gives "(passed)", which no row expects. A change that goes unnoticed thus
    // fails the comparison with a readable text.
    const std::u16string failure = FirstAccessListFailure(*tree).value_or(u"(passed)");
    // Copied into a string so that the comparisons below go by content; two char16_t pointers
    // would be compared by address.
    const std::u16string expected = c.message;
    // For the rule checks the row holds only the fixed start of the message. With "invalid group
    // listen rule data: " the failure must begin "invalid group listen rule data: [Error] "; rfind
    // from position 0 can match nowhere else, and the reason after it is left open. Other rows
    // must match the whole message.
    if (expected.ends_with(u": "))
        EXPECT_EQ(failure.rfind(expected + u"[Error] ", 0), 0u) << std::string(failure.begin(), failure.end());
    else
        EXPECT_EQ(failure, expected);
}

// The first rule of a list, whatever its type: IP connect, DNS name connect, listen, forwarding or
// accept rules. It returns a reference, so the change lands in the tree itself. The list must not
// be empty, so FillAccess has to give at least one rule to each list used in the table. Calls can
// be nested, as in AccountListenRule, which reaches an accept rule inside a listen rule.
template <class Rules>
auto& First(Rules& rules)
{
    return *rules.ElementAt(0);
}

// clang-format off
const MutationCase MutationCases[] = {
    {"VirtualGroupName", [](SettingsRoot& t) { VirtualGroup(t).m_group.clear(); }, u"empty virtual group name"},
    {"GroupType", [](SettingsRoot& t) { LocalGroup(t).m_groupType = 3; }, u"invalid windows group type"},
    {"GroupDomain", [](SettingsRoot& t) { DomainGroup(t).m_winDomain.clear(); }, u"empty windows group domain name"},
    {"LocalGroupName", [](SettingsRoot& t) { LocalGroup(t).m_group.clear(); }, u"empty windows group name"},
    {"DomainGroupName", [](SettingsRoot& t) { DomainGroup(t).m_group.clear(); }, u"empty windows group name"},
    {"GroupLogonTypeDefault", [](SettingsRoot& t) { Everyone(t).m_logonType = 0; }, u"invalid group logon type data"},
    {"GroupLogonType3", [](SettingsRoot& t) { VirtualGroup(t).m_logonType = 3; }, u"invalid group logon type data"},
    {"GroupPasswordAuth", [](SettingsRoot& t) { Everyone(t).m_passwordAuth = 0; }, u"invalid group password authentication disposition data"},
    {"GroupPublicKeyAuth", [](SettingsRoot& t) { Everyone(t).m_publicKeyAuth = 4; }, u"invalid group public key authentication disposition data"},
    {"GroupOnLogonWait", [](SettingsRoot& t) { Everyone(t).m_onLogonCmd.m_maxWaitTime = 10000; }, u"invalid group on-logon cmd wait time data"},
    {"GroupOnLogoffWait", [](SettingsRoot& t) { Everyone(t).m_onLogoffCmd.m_maxWaitTime = 10000; }, u"invalid group on-logoff cmd wait time data"},
    {"GroupIpConnectRule", [](SettingsRoot& t) { First(Everyone(t).m_connectRules.m_ipRules).m_ipRule.m_sigBits = 33; }, u"invalid group connect rule data: "},
    {"GroupDnsNameConnectRule", [](SettingsRoot& t) { First(Everyone(t).m_connectRules.m_dnsNameRules).m_portRangeRule.m_portFrom = 70000; }, u"invalid group connect rule data: "},
    {"GroupListenRule", [](SettingsRoot& t) { First(Everyone(t).m_listenRules).m_ipRule.m_sigBits = 40; }, u"invalid group listen rule data: "},
    {"GroupIpConnectProfileCase", [](SettingsRoot& t) { First(Everyone(t).m_connectRules.m_ipRules).m_instr.m_proxyProfile = DuDarString("default"); }, u"undefined proxy profiles referenced in group ip connect rule data"},
    {"GroupIpConnectProfileEmpty", [](SettingsRoot& t) { First(Everyone(t).m_connectRules.m_ipRules).m_instr.m_proxyProfile = DuDarString(""); }, u"undefined proxy profiles referenced in group ip connect rule data"},
    {"GroupDnsNameConnectProfile", [](SettingsRoot& t) { First(Everyone(t).m_connectRules.m_dnsNameRules).m_instr.m_proxyProfile = DuDarString("Other"); }, u"undefined proxy profiles referenced in group dnsname connect rule data"},
    {"GroupC2SRule", [](SettingsRoot& t) { First(Everyone(t).m_srvSideFwding.m_c2s).m_nListenPort = 0; }, u"invalid group server-side c2s rule data: "},
    {"GroupC2SProfile", [](SettingsRoot& t) { First(Everyone(t).m_srvSideFwding.m_c2s).m_sProxyProfile = DuDarString("Other"); }, u"undefined proxy profiles referenced in group server-side c2s rule data"},
    {"GroupS2CRule", [](SettingsRoot& t) { First(Everyone(t).m_srvSideFwding.m_s2c).m_nTargetPort = 0; }, u"invalid group server-side s2c rule data: "},

    {"VirtualAccountGroup", [](SettingsRoot& t) { VirtualAccount(t).m_group.clear(); }, u"empty virtual account group name"},
    {"VirtualAccountWinAccount", [](SettingsRoot& t) { VirtualAccount(t).m_winAccount.clear(); }, u"empty virtual account windows account name"},
    {"WinAccountName", [](SettingsRoot& t) { WinAccount(t).m_winAccount.clear(); }, u"empty windows account name"},
    {"AccountGroupType", [](SettingsRoot& t) { WinAccount(t).m_groupType = 3; }, u"invalid account primary group type"},
    {"AccountGroupDomain", [](SettingsRoot& t) { WinAccount(t).m_winDomain.clear(); }, u"empty account group domain name"},
    {"AccountGroupName", [](SettingsRoot& t) { WinAccount(t).m_group.clear(); }, u"empty account group name"},
    {"AccountLogonType", [](SettingsRoot& t) { WinAccount(t).m_logonType = 3; }, u"invalid account logon type data"},
    {"AccountPasswordAuth", [](SettingsRoot& t) { WinAccount(t).m_passwordAuth = 4; }, u"invalid account password authentication disposition data"},
    {"AccountPublicKeyAuth", [](SettingsRoot& t) { VirtualAccount(t).m_publicKeyAuth = 4; }, u"invalid account public key authentication disposition data"},
    {"AccountRemoteAdmin", [](SettingsRoot& t) { WinAccount(t).m_permitRemoteAdmin = 3; }, u"invalid account permit remote administration data"},
    {"AccountRemoteHomeDir", [](SettingsRoot& t) { WinAccount(t).m_mapRemoteHomeDir = 3; }, u"invalid account map remote home dir data"},
    {"AccountRememberedShares", [](SettingsRoot& t) { WinAccount(t).m_mapRememberedShares = 3; }, u"invalid account map remembered shares data"},
    {"AccountOnLogonWait", [](SettingsRoot& t) { WinAccount(t).m_onLogonCmd.m_maxWaitTime = 10000; }, u"invalid account on-logon cmd wait time data"},
    // The wait time is checked whatever useDefault says.
    {"AccountOnLogoffWaitUnused", [](SettingsRoot& t) { WinAccount(t).m_onLogoffCmd.m_maxWaitTime = 10000; }, u"invalid account on-logoff cmd wait time data"},
    {"AccountSessionBreakaway", [](SettingsRoot& t) { WinAccount(t).m_allowSessionJobBreakaway = 3; }, u"invalid account allow session job breakaway data"},
    {"AccountTerminalShell", [](SettingsRoot& t) { WinAccount(t).m_permitTerminalShell = 3; }, u"invalid account permit terminal shell data"},
    {"AccountExecRequests", [](SettingsRoot& t) { WinAccount(t).m_permitExecRequests = 3; }, u"invalid account permit exec request data"},
    {"AccountScp", [](SettingsRoot& t) { WinAccount(t).m_permitScp = 3; }, u"invalid account permit SCP data"},
    {"AccountSftp", [](SettingsRoot& t) { WinAccount(t).m_permitSftp = 3; }, u"invalid account permit SFTP data"},
    {"AccountC2SForwarding", [](SettingsRoot& t) { WinAccount(t).m_permitC2SForwarding = 3; }, u"invalid account permit C2S port forwarding data"},
    {"AccountS2CForwarding", [](SettingsRoot& t) { WinAccount(t).m_permitS2CForwarding = 3; }, u"invalid account permit S2C port forwarding data"},
    {"AccountIpConnectRule", [](SettingsRoot& t) { First(WinAccount(t).m_connectRules.m_ipRules).m_portRangeRule.m_portTo = 1; }, u"invalid account connect rule data: "},
    {"AccountListenRule", [](SettingsRoot& t) { First(First(VirtualAccount(t).m_listenRules).m_instr.m_acceptRules.m_ipRules).m_ipRule.m_sigBits = 33; }, u"invalid account listen rule data: "},
    {"AccountIpConnectProfile", [](SettingsRoot& t) { First(WinAccount(t).m_connectRules.m_ipRules).m_instr.m_proxyProfile = DuDarString("Other"); }, u"undefined proxy profiles referenced in account ip connect rule data"},
    {"AccountDnsNameConnectProfile", [](SettingsRoot& t) { First(WinAccount(t).m_connectRules.m_dnsNameRules).m_instr.m_proxyProfile = DuDarString("Other"); }, u"undefined proxy profiles referenced in account dnsname connect rule data"},
    {"AccountC2SRule", [](SettingsRoot& t) { First(WinAccount(t).m_srvSideFwding.m_c2s).m_sTargetHost = DuDarString(""); }, u"invalid account server-side c2s rule data: "},
    {"AccountC2SProfile", [](SettingsRoot& t) { First(WinAccount(t).m_srvSideFwding.m_c2s).m_sProxyProfile = DuDarString(""); }, u"undefined proxy profiles referenced in account server-side c2s rule data"},
    {"AccountS2CRule", [](SettingsRoot& t) { First(WinAccount(t).m_srvSideFwding.m_s2c).m_nListenPort = 70000; }, u"invalid account server-side s2c rule data: "},

    // Only the first failure is reported: checks in table order, groups before accounts,
    // Windows records before virtual ones.
    {"FirstCheckOfARecord", [](SettingsRoot& t) { LocalGroup(t).m_group.clear(); LocalGroup(t).m_logonType = 0; }, u"empty windows group name"},
    {"GroupsBeforeAccounts", [](SettingsRoot& t) { WinAccount(t).m_winAccount.clear(); VirtualGroup(t).m_passwordAuth = 9; }, u"invalid group password authentication disposition data"},
    {"WindowsBeforeVirtual", [](SettingsRoot& t) { VirtualGroup(t).m_group.clear(); DomainGroup(t).m_winDomain.clear(); }, u"empty windows group domain name"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Checks, GroupAccountMutation, testing::ValuesIn(MutationCases),
                         [](const testing::TestParamInfo<MutationCase>& info) { return info.param.name; });

// The counterpart of the rows that clear a name: the same members may be empty when the record's
// kind makes no use of them. All the changes go into one tree, and a single pass must accept them
// together.
TEST(GroupAccountValidation, NamesAreNeededOnlyWhereTheKindNeedsThem)
{
    auto tree = FilledTree();
    Everyone(*tree).m_group.clear();
    // A domain that the Everyone group doesn't need is passed over, not refused.
    Everyone(*tree).m_winDomain = u"ignored";
    // The type has to change along with the two names. With the type that FillAccess sets, an
    // empty domain or group name is refused, as AccountGroupDomain and AccountGroupName show.
    WinAccount(*tree).m_groupType = GroupEveryone;
    WinAccount(*tree).m_group.clear();
    WinAccount(*tree).m_winDomain.clear();
    // This flag is what makes the empty Windows account name acceptable. The row
    // VirtualAccountWinAccount clears the same member without setting it and gets "empty virtual
    // account windows account name".
    VirtualAccount(*tree).m_useDefaultWinAccount = true;
    VirtualAccount(*tree).m_winAccount.clear();
    EXPECT_EQ(FirstAccessListFailure(*tree).value_or(u""), u"");
}

// The table compares rule failures only up to "[Error] "; here the full text is fixed once,
// including the reason that the rule's own check gives.
TEST(GroupAccountValidation, RuleReasonsFollowThePrefix)
{
    auto tree = FilledTree();
    First(Everyone(*tree).m_connectRules.m_ipRules).m_ipRule.m_sigBits = 33;
    // Checks this one group directly, without the rest of the tree, so the proxy profiles must be
    // passed in beside it. The expected text is the prefix, the "[Error] " label and then the
    // reason, which names the function that found it.
    EXPECT_EQ(FirstGroupFailure(tree->m_proxyProfiles, Everyone(*tree)).value_or(u""),
              u"invalid group connect rule data: [Error] IpRule::IsValid(): invalid significant bits value");
}

// The container's checks: one record at a time, and within the whole tree after the proxy
// profiles and before the host rules.
TEST(GroupAccountValidation, ContainerRunsTheChecks)
{
    // One tree serves the whole test and its defects are added step by step, so the order of the
    // statements matters: each expectation relies on which records are still valid at that point.
    auto tree = FilledTree();
    LocalGroup(*tree).m_group.clear();
    // A second change to the tree, outside the groups. Validate below must still report the
    // group's name, which pins the order stated above.
    tree->m_access.m_hosts.m_ipRules.DeleteAll();
    tree->m_access.m_hosts.m_dnsNameRules.DeleteAll();
    PellmarSettings settings(false);
    // With false as the last argument a failed check is returned as false; with true, as in the
    // calls further down, it is thrown as a PellmarCfgException.
    EXPECT_FALSE(settings.ValidateGroup(*tree, LocalGroup(*tree), false));
    // Passes although the local group in the same tree is broken: the tree is given as context,
    // and only the record passed beside it is checked.
    EXPECT_TRUE(settings.ValidateGroup(*tree, DomainGroup(*tree), false));
    // Asking for an exception changes nothing for a valid record: the call returns true.
    EXPECT_TRUE(settings.ValidateAccount(*tree, WinAccount(*tree), true));
    try {
        settings.Validate(*tree, true);
        // Reached only when Validate returns normally. FAIL records the failure and leaves the
        // test; it isn't an exception, so the handler below can't swallow it.
        FAIL() << "no exception";
    } catch (const PellmarCfgException& e) {
        EXPECT_EQ(e.Message(), u"empty windows group name");
    }
    // Done only now because the account had to be valid for the earlier ValidateAccount call. The
    // group's name is still empty, yet the message expected below is the account's.
    WinAccount(*tree).m_winAccount.clear();
    try {
        settings.ValidateAccount(*tree, WinAccount(*tree), true);
        FAIL() << "no exception";
    } catch (const PellmarCfgException& e) {
        EXPECT_EQ(e.Message(), u"empty windows account name");
    }
}

} // namespace
