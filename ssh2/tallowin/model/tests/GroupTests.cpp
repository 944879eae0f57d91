// Groups: the defaults of both kinds, order and clash results in the group lists, the local-group
// lookup, copies of every member and nested list, refused mixing of kinds, and NoPermGroup.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/Group.h"

#include <cryptopp/cryptlib.h>

using namespace modeltest;

namespace {

// Checks Windows and virtual groups as single objects, as list elements and as copies. Group and
// VirtGroup share one set of members but differ in defaults, in the names their member map offers
// and in their sort key: priority for Windows groups, folded name for virtual ones. Committing
// goes through the element from CreateNew, so the copy assignment tested later also carries each
// group into its list. Console scripts set members by name, and the text of a full query serves to
// compare whole groups.
Group MakeWinGroup(DWORD priority, BYTE type, const char16_t* name = u"", const char16_t* domain = u"")
{
    Group group;
    group.m_priority = priority;
    group.m_groupType = type;
    group.m_group = name;
    group.m_winDomain = domain;
    return group;
}

// The kind of element has to match the list, since assigning a virtual group to a Windows one, or
// the reverse, is a mix of kinds. The result of CommitNew is kept before DiscardNew ends the
// pending element.
template <class List, class T>
DWORD CommitGroup(List& list, const T& element)
{
    *list.CreateNew() = element;
    const DWORD result = list.CommitNew();
    list.DiscardNew();
    return result;
}

TEST(GroupTest, ANewWindowsGroupPermitsTheUsualAndMapsNothing)
{
    Group group;
    EXPECT_FALSE(group.IsVirtual());
    EXPECT_EQ(group.m_priority, 100u);
    EXPECT_EQ(group.m_groupType, GroupEveryone);
    EXPECT_TRUE(group.m_group.empty() && group.m_winDomain.empty() && group.m_initDir.empty());
    EXPECT_EQ(group.m_logonType, LogonInteractive);
    EXPECT_EQ(group.m_passwordAuth, AuthAllowed);
    EXPECT_EQ(group.m_publicKeyAuth, AuthAllowed);
    for (bool on : {group.m_loginAllowed, group.m_permitRemoteAdmin, group.m_permitTerminalShell,
                    group.m_permitExecRequests, group.m_permitScp, group.m_permitSftp, group.m_permitC2SForwarding,
                    group.m_permitS2CForwarding})
        EXPECT_TRUE(on);
    EXPECT_FALSE(group.m_mapRemoteHomeDir || group.m_mapRememberedShares || group.m_allowSessionJobBreakaway);
    EXPECT_EQ(group.m_terminalShell, u"cmd.exe");
    EXPECT_EQ(group.m_execReqPrefix, u"cmd.exe /c ");
    EXPECT_EQ(group.m_sftpRootDir, u"\\\\");
    // The IP rules and the listen rules start with one entry each, so clearing them is what moves
    // them away from the default in the copy test.
    EXPECT_EQ(group.m_connectRules.m_ipRules.EntryCount(), 1u);
    EXPECT_EQ(group.m_listenRules.EntryCount(), 1u);
    EXPECT_EQ(group.m_shares.EntryCount(), 0u);
    EXPECT_FALSE(group.m_onLogonCmd.AccountForm());
    // The member map depends on the kind: winAccount belongs to virtual groups and priority to
    // Windows groups.
    EXPECT_EQ(group.GetMemberMap().Find(u"winAccount"), nullptr);
}

TEST(GroupTest, ANewVirtualGroupIsNamedAndNeedsAWindowsAccount)
{
    VirtGroup group;
    EXPECT_TRUE(group.IsVirtual());
    EXPECT_EQ(group.m_group, u"Virtual Users");
    EXPECT_EQ(group.m_logonType, LogonNetwork);
    EXPECT_EQ(group.GetMemberMap().Find(u"priority"), nullptr);
    ExpectNameRequired(group, u"winAccount");
    Console console(group);
    // A refused value must leave the member as it was, which the next check confirms.
    EXPECT_NE(console.Run(u"group \"\"").find("This field cannot be left empty"), std::string::npos);
    EXPECT_EQ(group.m_group, u"Virtual Users");
}

TEST(GroupTest, WindowsNamesAreRequiredOnlyWhereTheTypeUsesThem)
{
    Group group;
    Console console(group);
    // Whether a name is in use follows from groupType: everyone uses neither name, local uses the
    // group name, and domain uses the Windows domain as well. An empty value is refused only while
    // the member is in use.
    EXPECT_FALSE(InUse(group, u"group"));
    EXPECT_FALSE(InUse(group, u"winDomain"));
    EXPECT_EQ(console.Run(u"group \"\""), "");
    ASSERT_EQ(console.Run(u"groupType local"), "");
    ExpectNameRequired(group, u"group");
    // A local group doesn't use winDomain, so it can be filled and emptied again without an error.
    EXPECT_EQ(console.Run(u"winDomain \"x\""), "");
    EXPECT_EQ(console.Run(u"winDomain \"\""), "");
    ASSERT_EQ(console.Run(u"groupType domain"), "");
    ExpectNameRequired(group, u"winDomain");
    ASSERT_EQ(console.Run(u"publicKeyAuth disabled"), "");
    // Disabling public key authentication takes the keys out of use.
    EXPECT_FALSE(InUse(group, u"keys"));
    EXPECT_TRUE(InUse(group, u"execReqPrefix"));
    EXPECT_FALSE(InUse(group, u"permitScp"));
}

TEST(GroupTest, VirtualGroupsSortByFoldedNameAndRefuseTheSameName)
{
    VirtGroupList list;
    for (const char16_t* name : {u"Zed", u"aB", u"_x", u"a_b", u"alpha"}) {
        VirtGroup group;
        group.m_group = name;
        ASSERT_EQ(CommitGroup(list, group), InsertDone) << ToUtf8(name);
    }
    // Names compare in lower case: '_' (0x5F) comes before 'a' (0x61), and after a shared "a" the
    // order is '_', 'b', 'l'.
    const char16_t* expected[] = {u"_x", u"a_b", u"aB", u"alpha", u"Zed"};
    for (DWORD i = 0; i < 5; ++i)
        EXPECT_EQ(list.ElementAt(i)->m_group, expected[i]);
    VirtGroup same;
    same.m_group = u"ALPHA";
    // The repeated name is found by the sort key and not by the clash test, hence InsertEqualKey.
    EXPECT_EQ(CommitGroup(list, same), InsertEqualKey);
}

struct GroupClashCase {
    const char* what;
    Group existing;
    Group added;
    DWORD result;
};

TEST(GroupTest, WindowsGroupsClashWhenTheyNameTheSameGroup)
{
    // What counts as the same group depends on the type. Everyone entries clash whatever their
    // names, local groups compare the folded name and ignore the domain, and domain groups compare
    // both. A local and a domain group of one name can stand side by side.
    const GroupClashCase cases[] = {
        {"two everyone entries", MakeWinGroup(1, GroupEveryone, u"a"), MakeWinGroup(2, GroupEveryone, u"b"), InsertClash},
        {"local and domain", MakeWinGroup(1, GroupLocal, u"Users"), MakeWinGroup(2, GroupDomain, u"Users", u"D"), InsertDone},
        {"local, case", MakeWinGroup(1, GroupLocal, u"Users", u"X"), MakeWinGroup(2, GroupLocal, u"USERS", u"Y"), InsertClash},
        {"domain, case", MakeWinGroup(1, GroupDomain, u"Users", u"CORP"), MakeWinGroup(2, GroupDomain, u"Users", u"corp"),
         InsertClash},
        {"other domain", MakeWinGroup(1, GroupDomain, u"Users", u"CORP"), MakeWinGroup(2, GroupDomain, u"Users", u"LAB"),
         InsertDone},
        {"same priority", MakeWinGroup(5, GroupLocal, u"A"), MakeWinGroup(5, GroupLocal, u"B"), InsertEqualKey},
        {"clash before order", MakeWinGroup(5, GroupLocal, u"A"), MakeWinGroup(5, GroupLocal, u"a"), InsertClash},
        {"unsigned order", MakeWinGroup(0x80000000u, GroupLocal, u"A"), MakeWinGroup(0xFFFFFFFFu, GroupLocal, u"B"),
         InsertDone},
    };
    for (const GroupClashCase& c : cases) {
        WinGroupList list;
        ASSERT_EQ(CommitGroup(list, c.existing), InsertDone) << c.what;
        EXPECT_EQ(CommitGroup(list, c.added), c.result) << c.what;
        // Only an accepted pair leaves two elements whose order can be compared.
        if (c.result == InsertDone) {
            EXPECT_LT(Group::CompareSortOrder(*list.ElementAt(0), *list.ElementAt(1)), 0) << c.what;
        }
    }
    // Both have the default name and still count as distinct, because the clash test leaves
    // repeated virtual names to the sort order.
    EXPECT_TRUE(Group::IsDistinctFrom(VirtGroup(), VirtGroup()));
}

TEST(GroupTest, FindLocalGroupMatchesLocalEntriesOnly)
{
    WinGroupList list;
    ASSERT_EQ(CommitGroup(list, MakeWinGroup(1, GroupEveryone)), InsertDone);
    ASSERT_EQ(CommitGroup(list, MakeWinGroup(2, GroupLocal, u"Users")), InsertDone);
    ASSERT_EQ(CommitGroup(list, MakeWinGroup(3, GroupLocal, u"Admins")), InsertDone);
    // The result is an index and not a priority: priorities 1, 2 and 3 sit at 0, 1 and 2. The name
    // matches without regard to case, and -1 means no local entry has it.
    EXPECT_EQ(list.FindLocalGroup(u"admins"), 2);
    WinGroupList domainOnly;
    ASSERT_EQ(CommitGroup(domainOnly, MakeWinGroup(1, GroupDomain, u"Admins", u"CORP")), InsertDone);
    EXPECT_EQ(domainOnly.FindLocalGroup(u"admins"), -1);
}

TEST(GroupTest, MixingKindsThrowsAndChangesNothing)
{
    Group windows = MakeWinGroup(7, GroupLocal, u"Users");
    VirtGroup virtualGroup;
    try {
        Group::CompareSortOrder(windows, virtualGroup);
        // Without this line the test would pass silently if the call didn't throw.
        ADD_FAILURE() << "no exception";
    } catch (const CryptoPP::InvalidArgument& error) {
        EXPECT_STREQ(error.what(),
                     "Group::CompareSortOrder(): one of the supplied groups is virtual while the other is not");
    }
    try {
        windows = virtualGroup;
        ADD_FAILURE() << "no exception";
    } catch (const WException& error) {
        EXPECT_STREQ(error.what(), "VirtualFlag: unable to copy from object with different virtual flag");
    }
    // The kind has to be refused before members are copied; otherwise the target would be left
    // half Windows and half virtual.
    EXPECT_FALSE(windows.IsVirtual());
    EXPECT_EQ(windows.m_group, u"Users");
    EXPECT_EQ(windows.m_priority, 7u);
}

// Every member away from its default, nested lists included.
void ChangeEveryGroupMember(Group& group)
{
    Console console(group);
    // A failed ASSERT_EQ leaves only this helper, so the calling test carries on with a partly
    // changed group. The lines run in order: the two shares.New lines fill one pending share,
    // which joins the list with shares.NewCommit.
    for (const char16_t* line :
         {u"priority 9", u"groupType domain", u"winDomain \"CORP\"", u"group \"Ops\"", u"loginAllowed false",
          u"logonType network", u"passwordAuth required", u"publicKeyAuth disabled", u"permitRemoteAdmin false",
          u"mapRemoteHomeDir true", u"mapRememberedShares true", u"shares.New.localDrive \"H:\"",
          u"shares.New.remoteDir \"\\\\\\\\s\\\\h\"", u"shares.NewCommit", u"onLogonCmd.command \"in.cmd\"",
          u"onLogoffCmd.maxWaitTime 5", u"allowSessionJobBreakaway true", u"permitTerminalShell false",
          u"terminalShell \"sh\"", u"initDir \"D:\\\\\"", u"permitExecRequests false", u"execReqPrefix \"\"",
          u"permitScp false", u"permitSftp false", u"sftpRootDir \"\"", u"permitC2SForwarding false",
          u"permitS2CForwarding false", u"connectRules.ipRules.Clear", u"listenRules.Clear"})
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
}

TEST(GroupTest, CopiesHoldEveryMemberAndNestedList)
{
    Group source;
    ChangeEveryGroupMember(source);
    Console sourceConsole(source);
    // The text of a full query stands for the whole group, so a member that a copy forgets shows
    // up as a difference.
    const std::string script = sourceConsole.Query(u"*");
    Group fresh;
    // Guards the comparison itself: if the script equalled that of a new group, a copy that did
    // nothing would pass too. The two searches after it show that a nested share and a nested
    // command are part of the text.
    ASSERT_NE(script, Console(fresh).Query(u"*"));
    ASSERT_NE(script.find("H:"), std::string::npos);
    ASSERT_NE(script.find("in.cmd"), std::string::npos);

    Group copy(source);
    Group assigned;
    assigned = source;
    EXPECT_EQ(Console(copy).Query(u"*"), script);
    EXPECT_EQ(Console(assigned).Query(u"*"), script);
    EXPECT_EQ(copy.m_shares.ElementAt(0)->m_localDrive, u"H:");
    EXPECT_EQ(copy.m_allocFailure, 0u);
    EXPECT_EQ(assigned.m_allocFailure, 0u);
}

TEST(GroupTest, AFailedNestedCopyIsReported)
{
    using FailureWord = DWORD& (*)(Group&);
    // Each lambda returns a reference to the failure word of one nested part. The explicit return
    // type is needed, because a deduced one would return a copy and the write below would be lost.
    const FailureWord words[] = {
        [](Group& g) -> DWORD& { return g.m_keys.m_allocFailure; },
        [](Group& g) -> DWORD& { return g.m_shares.af_; },
        [](Group& g) -> DWORD& { return g.m_connectRules.m_allocFailure; },
        [](Group& g) -> DWORD& { return g.m_listenRules.af_; },
        [](Group& g) -> DWORD& { return g.m_srvSideFwding.m_c2s.af_; },
        [](Group& g) -> DWORD& { return g.m_srvSideFwding.m_s2c.af_; },
    };
    for (DWORD i = 0; i < std::size(words); ++i) {
        Group source;
        // A different number per part shows which failure was passed up: with i = 2 the connect
        // rules hold 42, and both the assigned and the copy-constructed group must report 42.
        words[i](source) = 40 + i;
        Group target;
        target = source;
        EXPECT_EQ(target.m_allocFailure, 40 + i) << i;
        EXPECT_EQ(Group(source).m_allocFailure, 40 + i) << i;
    }
    Group withKeys;
    withKeys.m_keys.m_keys.emplace_back();
    Group failed;
    failed.m_keys.m_allocFailure = 40;
    withKeys = failed;
    EXPECT_EQ(withKeys.m_keys.m_keys.size(), 1u);  // a failed copy keeps the old keys
}

TEST(GroupTest, NoPermGroupGrantsNothingAndIsUnique)
{
    // The highest unsigned priority, so no Windows group can sort after this one.
    EXPECT_EQ(g_noPermGroup.m_priority, 0xFFFFFFFFu);
    EXPECT_EQ(g_noPermGroup.m_groupType, GroupEveryone);
    EXPECT_FALSE(g_noPermGroup.m_loginAllowed || g_noPermGroup.m_permitTerminalShell ||
                 g_noPermGroup.m_permitSftp || g_noPermGroup.m_permitC2SForwarding);
    EXPECT_EQ(g_noPermGroup.m_logonType, LogonNetwork);
    EXPECT_EQ(g_noPermGroup.m_passwordAuth, AuthDisabled);
    EXPECT_EQ(g_noPermGroup.m_terminalShell, u"cmd.exe");
    // g_noPermGroup already is the single instance, so a second construction throws. The priority
    // is read again afterwards to see that the attempt left the existing object alone.
    EXPECT_THROW(NoPermGroup(), Singleton<NoPermGroup>::AlreadyExists);
    EXPECT_EQ(g_noPermGroup.m_priority, 0xFFFFFFFFu);
}

} // namespace
