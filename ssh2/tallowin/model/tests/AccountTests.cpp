// Accounts: defaults of both kinds, order and refusals in the account lists, enable conditions,
// the one-way password, copies of every member, refused mixing of kinds, and name splitting.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/Account.h"
#include "foundation/DuDarRandom.h"

#include <cryptopp/cryptlib.h>

using namespace modeltest;

namespace {

// Fills the list's pending entry with a copy and commits it. The result is saved before
// DiscardNew, which clears away an entry that was refused, so that the next call starts afresh.
template <class List, class T>
DWORD Commit(List& list, const T& element)
{
    *list.CreateNew() = element;
    const DWORD result = list.CommitNew();
    list.DiscardNew();
    return result;
}

// Sets just the two names by which Windows accounts are ordered; the rest stays at its defaults.
Account WinAccount(const char16_t* domain, const char16_t* name)
{
    Account account;
    account.m_winDomain = domain;
    account.m_winAccount = name;
    return account;
}

TEST(AccountTest, ANewWindowsAccountTakesEverythingFromItsGroup)
{
    Account account;
    EXPECT_FALSE(account.IsVirtual());
    EXPECT_TRUE(account.m_winDomain.empty() && account.m_winAccount.empty() && account.m_initDir.empty());
    EXPECT_FALSE(account.m_specifyGroup);
    EXPECT_EQ(account.m_groupType, GroupEveryone);
    for (BYTE value : {account.m_loginAllowed, account.m_logonType, account.m_passwordAuth, account.m_publicKeyAuth,
                       account.m_permitRemoteAdmin, account.m_permitScp, account.m_permitS2CForwarding})
        EXPECT_EQ(value, 0);
    // The texts below have values of their own even while these flags make the account use its
    // group's. They start to count once a flag is turned off.
    EXPECT_TRUE(account.m_useDefaultTerminalShell && account.m_useDefaultInitDir &&
                account.m_useDefaultExecReqPrefix && account.m_useDefaultSftpRootDir);
    EXPECT_EQ(account.m_terminalShell, u"cmd.exe");
    EXPECT_EQ(account.m_execReqPrefix, u"cmd.exe /c ");
    // Two backslashes, once the C++ escapes are read.
    EXPECT_EQ(account.m_sftpRootDir, u"\\\\");
    EXPECT_TRUE(account.m_onLogonCmd.AccountForm() && account.m_onLogonCmd.m_useDefault);
    EXPECT_EQ(account.m_connectRules.m_ipRules.EntryCount(), 0u);
    EXPECT_EQ(account.m_listenRules.EntryCount(), 0u);
    // The virtual password is not described at all for a Windows account, which is stronger than
    // being out of use like the group members below.
    EXPECT_EQ(account.GetMemberMap().Find(u"virtPassword"), nullptr);
    EXPECT_FALSE(InUse(account, u"groupType"));
    EXPECT_FALSE(InUse(account, u"group"));
    ExpectNameRequired(account, u"winAccount");
}

TEST(AccountTest, ANewVirtualAccountUsesItsGroupsWindowsAccount)
{
    VirtAccount account;
    EXPECT_TRUE(account.IsVirtual());
    EXPECT_TRUE(account.m_virtAccount.empty() && account.m_group.empty());
    EXPECT_EQ(account.m_virtPassword.buffer.size(), 0u);
    EXPECT_TRUE(account.m_useDefaultWinAccount);
    // Both members are out of use as long as the account runs under its group's Windows account.
    EXPECT_FALSE(InUse(account, u"winDomain"));
    EXPECT_FALSE(InUse(account, u"winAccount"));
    EXPECT_EQ(account.AccessMemberInfo(u"group").m_restrictedValues, u"$access.virtGroups.All.group");
    Console console(account);
    // An empty name passes while the member is out of use. Once useDefaultWinAccount is false, the
    // same member requires a name.
    EXPECT_EQ(console.Run(u"winAccount \"\""), "");
    ASSERT_EQ(console.Run(u"useDefaultWinAccount false"), "");
    ExpectNameRequired(account, u"winAccount");
    ExpectNameRequired(account, u"virtAccount");
    ExpectNameRequired(account, u"group");  // any name: no virtual group is needed to name one
}

// One row: the instructions to run on a new account, separated by semicolons, and whether the
// member should then be in use.
struct ConditionCase {
    const char16_t* setting;
    const char16_t* member;
    bool enabled;
};

TEST(AccountTest, OverridesEnableTheirDependentMembers)
{
    // The rows pair a setting with the member that hangs on it. Note that permitScp is in use only
    // when exec requests are refused, and that specifyGroup alone does not bring in the group
    // name: the type is still Everyone, which has none, until it becomes local.
    const ConditionCase cases[] = {
        {u"permitExecRequests yes", u"permitScp", false},
        {u"permitExecRequests no", u"permitScp", true},
        {u"permitSftp no", u"useDefaultSftpRootDir", false},
        {u"permitSftp no", u"sftpRootDir", false},
        {u"useDefaultSftpRootDir false", u"sftpRootDir", true},
        {u"permitC2SForwarding no", u"connectRules", false},
        {u"permitC2SForwarding yes", u"connectRules", true},
        {u"permitS2CForwarding no", u"listenRules", false},
        {u"specifyGroup true", u"groupType", true},
        {u"specifyGroup true", u"group", false},
        {u"specifyGroup true;groupType local", u"group", true},
    };
    for (const ConditionCase& c : cases) {
        Account account;
        Console console(account);
        std::u16string lines = c.setting;
        // Runs the pieces between semicolons. For "specifyGroup true;groupType local" the first
        // ends at 17 and the next starts at 18; no further semicolon is found, so it ends at the
        // length of 33, and a start of 34 stops the loop.
        for (size_t start = 0; start <= lines.size();) {
            const size_t end = std::min(lines.find(u';', start), lines.size());
            ASSERT_EQ(console.Run(lines.substr(start, end - start)), "");
            start = end + 1;
        }
        EXPECT_EQ(InUse(account, c.member), c.enabled) << ToUtf8(c.setting) << " " << ToUtf8(c.member);
    }
    // A domain group needs a name just as a local one does.
    Account account;
    Console console(account);
    ASSERT_EQ(console.Run(u"specifyGroup true"), "");
    ASSERT_EQ(console.Run(u"groupType domain"), "");
    ExpectNameRequired(account, u"group");
}

TEST(AccountTest, WindowsAccountsSortByDomainThenNameWithoutCase)
{
    WinAccountList list;
    // The empty domain comes first, then both spellings of CORP as one domain, with bob before
    // Carl. A comparison by case would put "LAB" between "CORP" and "corp", and so al before Carl.
    for (auto [domain, name] : {std::pair{u"LAB", u"al"}, {u"corp", u"Carl"}, {u"CORP", u"bob"}, {u"", u"zed"}})
        ASSERT_EQ(Commit(list, WinAccount(domain, name)), InsertDone);
    const char16_t* expected[] = {u"zed", u"bob", u"Carl", u"al"};
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(list.ElementAt(i)->m_winAccount, expected[i]);
    // Differs from the stored CORP\bob in case only, so it counts as the same account.
    EXPECT_EQ(Commit(list, WinAccount(u"corp", u"BOB")), InsertEqualKey);
}

TEST(AccountTest, VirtualAccountsSortByNameAlone)
{
    VirtAccountList list;
    // The groups run against the names: if the group took part in the order, bob with group A
    // would come before Al with group Z.
    for (auto [name, group] : {std::pair{u"bob", u"A"}, {u"Al", u"Z"}}) {
        VirtAccount account;
        account.m_virtAccount = name;
        account.m_group = group;
        ASSERT_EQ(Commit(list, account), InsertDone);
    }
    EXPECT_EQ(list.ElementAt(0)->m_virtAccount, u"Al");
    VirtAccount same;
    same.m_virtAccount = u"BOB";
    same.m_group = u"other";
    // Another group does not make BOB a different account from bob.
    EXPECT_EQ(Commit(list, same), InsertEqualKey);
}

class AccountPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorInfo init;
        // Each password set in these tests gets a random salt, so the generator must be running
        // first.
        ASSERT_TRUE(DuDarRandom::Init(init));
    }
};

TEST_F(AccountPasswordTest, APasswordIsKeptOnlyInItsSaltedOneWayForm)
{
    VirtAccount first;
    VirtAccount second;
    ASSERT_EQ(Console(first).Run(u"virtPassword.Set \"p\u00e4ss\""), "");
    ASSERT_EQ(Console(second).Run(u"virtPassword.Set \"p\u00e4ss\""), "");
    // A reference and not a copy, so the size check after the refused instruction below looks at
    // the account's current bytes.
    const datavect<BYTE>& stored = first.m_virtPassword.buffer;
    ASSERT_EQ(stored.size(), IrreversiblePassword::StoredSize);
    ASSERT_EQ(second.m_virtPassword.buffer.size(), IrreversiblePassword::StoredSize);
    // The first 16 bytes are the salt. Two accounts with the same password must differ there, so
    // equal passwords cannot be recognised by their stored bytes.
    EXPECT_FALSE(std::equal(stored.begin(), stored.begin() + 16, second.m_virtPassword.buffer.begin()));

    BYTE tag[IrreversiblePassword::TagSize];
    const char utf8[] = "p\xc3\xa4ss";
    // Recomputes the tag from the stored salt and the password in UTF-8, where the a-umlaut is the
    // two bytes c3 a4. The array has 6 bytes with its terminator, so 5 are passed. The tag lies
    // right behind the salt, from byte 16.
    IrreversiblePassword::ComputeTag(first.m_virtPassword.Key(), stored.begin(), reinterpret_cast<const BYTE*>(utf8),
                                     sizeof utf8 - 1, tag);
    EXPECT_TRUE(std::equal(tag, tag + sizeof tag, stored.begin() + 16));

    VirtAccount copy(first);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), copy.m_virtPassword.buffer.begin()));

    Console console(first);
    // A text that is not a valid stored form is refused and leaves the old password in place,
    // while an empty one is accepted and removes it.
    EXPECT_NE(console.Run(u"virtPassword.Crypt \"" + std::u16string(70, u'a') + u"\""), "");
    EXPECT_EQ(stored.size(), IrreversiblePassword::StoredSize);
    EXPECT_EQ(console.Run(u"virtPassword.Crypt \"\""), "");
    EXPECT_EQ(first.m_virtPassword.buffer.size(), 0u);
}

// Every member away from its default, nested lists included.
void ChangeEverything(Account& account)
{
    // Works through console instructions, so nested lists are filled by the same commits as in
    // real use. A line that is refused ends this helper and is named in the failure message.
    Console console(account);
    for (const char16_t* line :
         {u"winDomain \"CORP\"", u"winAccount \"bob\"", u"specifyGroup true", u"groupType local", u"group \"Ops\"",
          u"loginAllowed no", u"logonType network", u"passwordAuth required", u"publicKeyAuth disabled",
          u"permitRemoteAdmin yes", u"mapRemoteHomeDir yes", u"mapRememberedShares no",
          u"shares.New.remoteDir \"\\\\\\\\s\\\\h\"", u"shares.NewCommit", u"onLogonCmd.useDefault false",
          u"onLogoffCmd.command \"out.cmd\"", u"allowSessionJobBreakaway yes", u"permitTerminalShell no",
          u"useDefaultTerminalShell false", u"terminalShell \"sh\"", u"useDefaultInitDir false", u"initDir \"D:\"",
          u"permitExecRequests no", u"useDefaultExecReqPrefix false", u"execReqPrefix \"\"", u"permitScp yes",
          u"permitSftp yes", u"useDefaultSftpRootDir false", u"sftpRootDir \"E:\"", u"permitC2SForwarding yes",
          u"permitS2CForwarding yes", u"connectRules.ipRules.New.portRangeRule.portFrom 80", u"connectRules.ipRules.NewCommit",
          u"listenRules.New.portRangeRule.portFrom 9000", u"listenRules.NewCommit"})
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
}

TEST(AccountTest, CopiesHoldEveryMemberAndNestedList)
{
    Account source;
    ChangeEverything(source);
    // The full description serves as the fingerprint of an account, so one text comparison covers
    // every member it prints.
    const std::string script = Console(source).Query(u"*");
    Account fresh;
    // Guards the comparisons below: if the changes did not show in the text, or the nested command
    // were missing from it, equal texts would prove nothing about the copies.
    ASSERT_NE(script, Console(fresh).Query(u"*"));
    ASSERT_NE(script.find("out.cmd"), std::string::npos);

    // The copy constructor and the assignment are tested apart, as a member forgotten in either
    // would show only there.
    Account copy(source);
    Account assigned;
    assigned = source;
    EXPECT_EQ(Console(copy).Query(u"*"), script);
    EXPECT_EQ(Console(assigned).Query(u"*"), script);
    EXPECT_EQ(assigned.m_connectRules.m_ipRules.EntryCount(), 1u);
    EXPECT_EQ(assigned.m_allocFailure, 0u);
}

TEST(AccountTest, MixingKindsThrowsAndChangesNothing)
{
    VirtAccount virtualAccount;
    virtualAccount.m_virtAccount = u"v";
    Account windows = WinAccount(u"CORP", u"bob");
    try {
        // The two kinds have different sort keys, so comparing them throws and returns no order.
        // The exception is caught by hand because its text is checked too.
        Account::CompareSortOrder(windows, virtualAccount);
        ADD_FAILURE() << "no exception";
    } catch (const CryptoPP::InvalidArgument& error) {
        EXPECT_STREQ(error.what(),
                     "Account::CompareSortOrder(): one of the supplied accounts is virtual while the other is not");
    }
    // The cast selects Account's assignment, which accepts a source of either kind at compile
    // time; the refusal comes at run time. It must come before any member is copied, so the
    // Windows account name stays empty and does not become "bob".
    EXPECT_THROW(static_cast<Account&>(virtualAccount) = windows, WException);
    EXPECT_TRUE(virtualAccount.IsVirtual());
    EXPECT_EQ(virtualAccount.m_virtAccount, u"v");
    EXPECT_TRUE(virtualAccount.m_winAccount.empty());
}

TEST(AccountTest, AFailedPasswordKeysOrListCopyIsReported)
{
    using FailureWord = DWORD& (*)(Account&);
    // Each function returns a reference to one failure word inside the account, so the loop can
    // set that word alone in a new source.
    const FailureWord words[] = {
        [](Account& a) -> DWORD& { return a.m_virtPassword.m_allocFailure; },
        [](Account& a) -> DWORD& { return a.m_virtPassword.buffer.af_; },
        [](Account& a) -> DWORD& { return a.m_keys.m_allocFailure; },
        [](Account& a) -> DWORD& { return a.m_shares.af_; },
        [](Account& a) -> DWORD& { return a.m_listenRules.af_; },
    };
    for (DWORD i = 0; i < std::size(words); ++i) {
        VirtAccount source;
        // Every word gets its own value, from 36 to 40, so a result taken from the wrong place
        // would not match.
        words[i](source) = 36 + i;
        VirtAccount target;
        target = source;
        // Whichever nested part failed, its value has to rise into the account's own failure word,
        // both by assignment and by copy construction.
        EXPECT_EQ(target.m_allocFailure, 36 + i) << i;
        EXPECT_EQ(VirtAccount(source).m_allocFailure, 36 + i) << i;
    }
}

// Holds the text, the expected result and what both output strings should contain after the call.
struct SplitCase {
    std::u16string text;
    bool split;
    const char16_t* account;
    const char16_t* domain;
};

TEST(AccountTest, SplitWinAccountNameTakesOneSeparator)
{
    // With "@" the account comes first, with a backslash the domain does. The domain may be empty
    // but the account may not, and a second separator is refused even when it is of the other
    // kind. The string with an explicit length of 6 holds a zero character after "bob", where the
    // name ends, so the "@" behind it has no effect.
    const SplitCase cases[] = {
        {u"bob@corp", true, u"bob", u"corp"},  {u"corp\\bob", true, u"bob", u"corp"},
        {u"\\bob", true, u"bob", u""},         {u"bob@", true, u"bob", u""},
        {u"bob", true, u"bob", u""},           {std::u16string(u"bob\0@x", 6), true, u"bob", u""},
        {u"@bob", false, u"keep", u"kept"},    {u"a@b@c", false, u"keep", u"kept"},
        {u"corp\\", false, u"keep", u"kept"},  {u"a\\b\\c", false, u"keep", u"kept"},
        {u"a@b\\c", false, u"keep", u"kept"},
    };
    for (const SplitCase& c : cases) {
        // The outputs start with marker texts, so a refused name that had already written one of
        // them would be noticed.
        std::u16string account = u"keep";
        std::u16string domain = u"kept";
        EXPECT_EQ(SplitWinAccountName(c.text, account, domain), c.split) << ToUtf8(c.text);
        EXPECT_EQ(account, c.account) << ToUtf8(c.text);
        EXPECT_EQ(domain, c.domain) << ToUtf8(c.text);
    }
}

} // namespace
