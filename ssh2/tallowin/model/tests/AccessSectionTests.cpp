// The access section in the settings tree: its defaults, refusals in the Windows group list,
// virtual accounts whose group names are texts of their own, copies that keep ids and report
// failures, and full descriptions that type back.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/SettingsRoot.h"
#include "foundation/DuDarRandom.h"

using namespace modeltest;

namespace {

// Shared by the tests of a new tree and of a reset one. The ASSERT checks come before the element
// accesses because they leave this function when a list has the wrong length.
void ExpectDefaults(const AccessSection& access)
{
    ASSERT_EQ(access.m_winGroups.EntryCount(), 1u);
    EXPECT_EQ(access.m_winGroups.EntryIdAt(0), 1u);
    EXPECT_FALSE(access.m_winGroups.ElementAt(0)->IsVirtual());
    ASSERT_EQ(access.m_virtGroups.EntryCount(), 1u);
    EXPECT_EQ(access.m_virtGroups.EntryIdAt(0), 1u);
    EXPECT_EQ(access.m_virtGroups.ElementAt(0)->m_group, u"Virtual Users");
    EXPECT_EQ(access.m_winAccounts.EntryCount(), 0u);
    EXPECT_EQ(access.m_virtAccounts.EntryCount(), 0u);
    EXPECT_EQ(access.m_hosts.m_ipRules.EntryCount(), 1u);
}

class AccessSectionTest : public ::testing::Test {
protected:
    // An empty reply means that the instruction was accepted. A failed ASSERT leaves only this
    // helper, so the calling test goes on with its next statement.
    void Run(std::initializer_list<const char16_t*> lines)
    {
        for (const char16_t* line : lines)
            ASSERT_EQ(m_console.Run(line), "") << ToUtf8(line);
    }

    SettingsRoot m_root;
    // Declared after m_root because it is constructed from a reference to it, and members are
    // initialised in order of declaration.
    Console m_console{m_root};
};

TEST_F(AccessSectionTest, ANewTreeHasOneGroupOfEachKindAndNoAccounts)
{
    ExpectDefaults(m_root.m_access);
    EXPECT_EQ(m_root.m_domainOrder.EntryCount(), 0u);
    // Adds an entry to several lists first, so that the reset has something to remove. The domain
    // order is no part of the access section and is checked separately.
    Run({u"access.winGroups.New.priority 5", u"access.winGroups.New.groupType local", u"access.winGroups.New.group \"U\"", u"access.winGroups.NewCommit", u"access.winAccounts.New.winAccount \"b\"",
         u"access.winAccounts.NewCommit", u"domainOrder.New.domain \"CORP\"", u"domainOrder.NewCommit"});
    m_root.SetDefaults(true);
    ExpectDefaults(m_root.m_access);
    EXPECT_EQ(m_root.m_domainOrder.EntryCount(), 0u);
}

TEST_F(AccessSectionTest, AVirtualAccountsGroupIsItsOwnTextWhateverTheVirtualGroupsHold)
{
    // Both accounts are committed before virtual group 1 is renamed to "Staff". The first keeps
    // the old name, since it holds a text and no link to the group, and the second is accepted
    // although no group is called "Nobody".
    Run({u"access.virtAccounts.New.virtAccount \"v\"", u"access.virtAccounts.New.group \"Virtual Users\"",
         u"access.virtAccounts.NewCommit", u"access.virtAccounts.New.virtAccount \"w\"",
         u"access.virtAccounts.New.group \"Nobody\"", u"access.virtAccounts.NewCommit",
         u"access.virtGroups.1.group \"Staff\""});
    const VirtAccountList& accounts = m_root.m_access.m_virtAccounts;
    ASSERT_EQ(accounts.EntryCount(), 2u);
    EXPECT_TRUE(accounts.ElementAt(0)->IsVirtual());
    EXPECT_EQ(accounts.ElementAt(0)->m_group, u"Virtual Users");  // the renamed group's old name
    EXPECT_EQ(accounts.ElementAt(1)->m_group, u"Nobody");
}

TEST_F(AccessSectionTest, WindowsGroupCommitsAndInstructionsAreRefusedByClashThenOrder)
{
    const WinGroupList& groups = m_root.m_access.m_winGroups;
    // An entry still at its defaults is refused with another message than the later one, which is
    // told apart from the existing group but ties with it in sort order.
    EXPECT_NE(m_console.Run(u"access.winGroups.NewCommit").find("An unexpected error occured"), std::string::npos);
    Run({u"access.winGroups.New.groupType local", u"access.winGroups.New.group \"Users\""});
    EXPECT_NE(m_console.Run(u"access.winGroups.NewCommit").find("equal in sort order"), std::string::npos);
    // The refused entry is still pending with its type and name, so a new priority is all it needs
    // to be committed as id 2. The domain group that follows becomes id 3.
    Run({u"access.winGroups.New.priority 101", u"access.winGroups.NewCommit", u"access.winGroups.New.priority 102",
         u"access.winGroups.New.groupType domain", u"access.winGroups.New.winDomain \"CORP\"",
         u"access.winGroups.New.group \"Users\"", u"access.winGroups.NewCommit"});
    ASSERT_EQ(groups.EntryCount(), 3u);
    // As a local group, entry 3 would be the same "Users" as entry 2. The change is not rolled
    // back: the entry leaves the list, which drops to two, and waits as the pending entry under
    // its old id.
    EXPECT_NE(m_console.Run(u"access.winGroups.3.groupType local").find("The entry with ID 3 has non-unique content"),
              std::string::npos);
    EXPECT_EQ(groups.EntryCount(), 2u);
    EXPECT_EQ(groups.PendingId(), 3u);
    // A name of its own resolves the clash, and the commit puts the entry back under id 3 instead
    // of a new id.
    Run({u"access.winGroups.New.group \"Admins\"", u"access.winGroups.NewCommit"});
    ASSERT_EQ(groups.EntryCount(), 3u);
    EXPECT_EQ(groups.ElementAt(2)->m_group, u"Admins");
    EXPECT_EQ(groups.EntryIdAt(2), 3u);
}

TEST_F(AccessSectionTest, AssigningKeepsEveryIdAndTheNextIds)
{
    // Leaves the tree in a state that a renumbering copy would not reproduce: the only Windows
    // group has id 2 after group 1 is erased, and the host rules are empty although their default
    // is one open rule.
    Run({u"access.winGroups.New.priority 5", u"access.winGroups.New.groupType local", u"access.winGroups.New.group \"U\"", u"access.winGroups.NewCommit", u"access.winGroups.Erase 1",
         u"access.winAccounts.New.winAccount \"a\"", u"access.winAccounts.NewCommit",
         u"access.virtAccounts.New.virtAccount \"v\"", u"access.virtAccounts.New.group \"Virtual Users\"",
         u"access.virtAccounts.NewCommit", u"access.hosts.ipRules.Clear", u"domainOrder.New.domain \"LAB\"",
         u"domainOrder.NewCommit"});
    SettingsRoot copy;
    ASSERT_TRUE(copy.Assign(m_root));
    const AccessSection& access = copy.m_access;
    ASSERT_EQ(access.m_winGroups.EntryCount(), 1u);
    EXPECT_EQ(access.m_winGroups.EntryIdAt(0), 2u);
    // The next id has to travel too, or a later commit in the copy would number its entry
    // differently from one in the source.
    EXPECT_EQ(access.m_winGroups.nextId_, m_root.m_access.m_winGroups.nextId_);
    EXPECT_EQ(access.m_winAccounts.EntryIdAt(0), m_root.m_access.m_winAccounts.EntryIdAt(0));
    EXPECT_EQ(access.m_virtAccounts.ElementAt(0)->m_virtAccount, u"v");
    EXPECT_EQ(access.m_hosts.m_ipRules.EntryCount(), 0u);
    EXPECT_EQ(copy.m_domainOrder.ElementAt(0)->m_domain, u"LAB");
    // The text of the whole tree is compared as well, which covers members that the single checks
    // above leave out.
    EXPECT_EQ(Console(copy).Query(u"*"), m_console.Query(u"*"));
}

TEST_F(AccessSectionTest, EveryListTypesBackIntoAnEqualTree)
{
    ErrorInfo init;
    // Setting passwords needs random bytes, so the generator has to be started before the
    // instructions run.
    ASSERT_TRUE(DuDarRandom::Init(init));
    Run({u"access.winGroups.New.priority 5", u"access.winGroups.New.groupType local",
         u"access.winGroups.New.group \"Users\"", u"access.winGroups.New.shares.New.localDrive \"X:\"",
         u"access.winGroups.New.shares.New.remoteDir \"//srv/x\"",
         u"access.winGroups.New.shares.New.password.Set \"pw\"", u"access.winGroups.New.shares.NewCommit",
         u"access.winGroups.NewCommit", u"access.winAccounts.New.winDomain \"CORP\"",
         u"access.winAccounts.New.winAccount \"al\"", u"access.winAccounts.New.specifyGroup true",
         u"access.winAccounts.NewCommit", u"access.virtGroups.New.group \"Sales\"",
         u"access.virtGroups.New.winAccount \"svc\"", u"access.virtGroups.NewCommit",
         u"access.virtAccounts.New.virtAccount \"v\"", u"access.virtAccounts.New.group \"Sales\"",
         u"access.virtAccounts.New.virtPassword.Set \"secret\"", u"access.virtAccounts.NewCommit",
         u"domainOrder.New.domain \"CORP\"", u"domainOrder.NewCommit"});
    // For both forms of the query, the output is typed into a new tree as instructions. The same
    // query there must then give the same text, so nothing the query prints may be lost or altered
    // on the way.
    for (const char16_t* query : {u"*", u"%"}) {
        SettingsRoot other;
        Console console(other);
        const std::string script = m_console.Query(query);
        TypeBack(console, script);
        EXPECT_EQ(console.Query(query), script) << ToUtf8(query);
    }
}

TEST_F(AccessSectionTest, AFailedListCopyIsReportedByTheRoot)
{
    SettingsRoot source;
    // Failure words are set by hand to imitate an allocation that failed earlier. The value 24 has
    // to come out again through CopyFailure, so the caller learns which failure it was and not
    // merely that there was one.
    source.m_access.m_virtGroups.af_ = 24;
    SettingsRoot target;
    EXPECT_FALSE(target.Assign(source));
    EXPECT_EQ(target.m_access.CopyFailure(), 24u);

    SettingsRoot keysFailed;  // a group whose keys could not be copied fails its list's copy
    // The failure sits two levels down here: the keys' 40 passes to their group when it is copied,
    // and from there to the list, whose own word was zero in the source.
    keysFailed.m_access.m_winGroups.ElementAt(0)->m_keys.m_allocFailure = 40;
    SettingsRoot other;
    EXPECT_FALSE(other.Assign(keysFailed));
    EXPECT_EQ(other.m_access.m_winGroups.af_, 40u);
}

} // namespace
