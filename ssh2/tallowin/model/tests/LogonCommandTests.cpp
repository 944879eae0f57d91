// Logon commands: the two forms, their enable conditions, the wait-time range and copies.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/LogonCommand.h"

using namespace modeltest;

namespace {

// Checks a logon command in its two forms, chosen by the constructor argument: false gives the
// group form, true the account form with an extra useDefault member that starts out on. The
// members listed here follow that switch alone, so in the account form they stay disabled until it
// is turned off. noLoadProfile is left out of the list because it also needs execAsService, and
// the tests check it separately.
const char16_t* const OwnMembers[] = {u"command", u"workDir", u"execAsService", u"maxWaitTime",
                                      u"allowJobBreakaway"};

TEST(LogonCommandTest, TheGroupFormHasNoUseDefaultAndItsControlsAreEnabled)
{
    LogonCommand command(false);
    // The group form has the field but no map entry for it, so the command language cannot reach
    // it there.
    EXPECT_EQ(command.GetMemberMap().Find(u"useDefault"), nullptr);
    EXPECT_FALSE(command.m_useDefault);
    EXPECT_TRUE(command.m_command.empty());
    EXPECT_TRUE(command.m_workDir.empty());
    EXPECT_EQ(command.m_maxWaitTime, 0u);
    EXPECT_TRUE(command.IsDefault());
    for (const char16_t* member : OwnMembers)
        EXPECT_TRUE(InUse(command, member)) << ToUtf8(member);
    EXPECT_FALSE(InUse(command, u"noLoadProfile"));
    Console(command).Run(u"execAsService true");
    EXPECT_TRUE(InUse(command, u"noLoadProfile"));
}

TEST(LogonCommandTest, TheAccountFormUsesTheGroupsCommandUntilSwitchedOff)
{
    LogonCommand command(true);
    EXPECT_TRUE(command.m_useDefault);
    for (const char16_t* member : OwnMembers)
        EXPECT_FALSE(InUse(command, member)) << ToUtf8(member);
    Console console(command);
    ASSERT_EQ(console.Run(u"useDefault false"), "");
    for (const char16_t* member : OwnMembers)
        EXPECT_TRUE(InUse(command, member)) << ToUtf8(member);
    EXPECT_FALSE(InUse(command, u"noLoadProfile"));
    ASSERT_EQ(console.Run(u"execAsService true"), "");
    EXPECT_TRUE(InUse(command, u"noLoadProfile"));
}

TEST(LogonCommandTest, WaitTimeIsLimitedTo9999)
{
    LogonCommand command(false);
    // The lower end is 0, so the one value refused is 10000.
    ExpectRange(command, {u"maxWaitTime", 0, 9999});
    EXPECT_NE(command.AccessMemberInfo(u"maxWaitTime").m_help.find(u"9999"), std::u16string::npos);
}

TEST(LogonCommandTest, CopiesCarryTheFormAndEveryValue)
{
    LogonCommand account(true);
    // Moves the switch away from the account form's default of true, so a copy that merely started
    // afresh would be noticed.
    Console(account).Run(u"useDefault false");
    account.m_command = u"run.cmd";
    account.m_workDir = u"C:\\w";
    account.m_execAsService = account.m_noLoadProfile = account.m_allowJobBreakaway = true;
    account.m_maxWaitTime = 30;

    LogonCommand copy(account);
    // Starts as the group form, so the assignment has to change the form along with the values.
    LogonCommand assigned(false);
    assigned = account;
    for (LogonCommand* target : {&copy, &assigned}) {
        EXPECT_TRUE(target->AccountForm());
        EXPECT_FALSE(target->m_useDefault);
        EXPECT_EQ(target->m_command, u"run.cmd");
        EXPECT_EQ(target->m_workDir, u"C:\\w");
        EXPECT_TRUE(target->m_execAsService && target->m_noLoadProfile && target->m_allowJobBreakaway);
        EXPECT_EQ(target->m_maxWaitTime, 30u);
    }
    // The constructed copy must also have useDefault in its own member map, not just the right
    // field value.
    EXPECT_NE(copy.GetMemberMap().Find(u"useDefault"), nullptr);
}

} // namespace
