/*
 * Builds, copies and describes one command. The form chosen at construction decides what
 * DescribeMembers inserts: the account form adds useDefault, and in both forms the remaining
 * members are enabled only while m_useDefault is false. The conditions point at fields of this
 * very object and read them when checked, so a change of the flag takes effect without describing
 * the members again. For the same reason a description must not be used after its object is gone.
 */
#include "ssh2/tallowin/model/LogonCommand.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/MemberFlags.h"
#include "ssh2/tallowin/model/RecordDefaults.h"

LogonCommand::LogonCommand(bool accountForm) : m_accountForm(accountForm)
{
    // DescribeMembers reads the form, so it has to be set before the members are described; the
    // initializer list does that. The forms differ in one default: the account form describes
    // useDefault as true, while the group form has no such entry and stays at the field
    // initializer's false.
    TakeDefaultsOfFlag(*this, accountForm, false);
}

// The data fields are filled by the assignment in the body, so a new field has to be added to
// operator= alone to be covered by both ways of copying.
LogonCommand::LogonCommand(const LogonCommand& other) : MemberMapEvaluator(other), m_accountForm(other.m_accountForm)
{
    *this = other;
}

LogonCommand::~LogonCommand() = default;

LogonCommand& LogonCommand::operator=(const LogonCommand& other)
{
    // The form travels with the data: assigning a group command to an account command leaves the
    // target in the group form, and a member map filled before that no longer matches it.
    m_accountForm = other.m_accountForm;
    m_useDefault = other.m_useDefault;
    m_command = other.m_command;
    m_workDir = other.m_workDir;
    m_execAsService = other.m_execAsService;
    m_noLoadProfile = other.m_noLoadProfile;
    m_maxWaitTime = other.m_maxWaitTime;
    m_allowJobBreakaway = other.m_allowJobBreakaway;
    return *this;
}

void LogonCommand::DescribeMembers(MemberMap& map)
{
    // Makes a new condition on each call, because a condition owns its successor and two members
    // cannot share one. While m_useDefault is true the condition fails and the member is disabled.
    const auto ownCommand = [this](MemberCondition* next = nullptr) {
        return MakeEquals<bool>(&m_useDefault, false, next);
    };
    if (m_accountForm)
        map.Insert(MemberInfo(u"useDefault", &m_useDefault, true)
                       .SetCaption(u"Use default")
                       .SetHelp(u"On: the other settings of this command are ignored and the command that the "
                                u"user's group defines for the same event is run instead."));
    map.Insert(WhenEnabled(MemberInfo(u"command", &m_command, u"")
                               .SetCaption(u"Command")
                               .SetHelp(u"The command line to run; empty runs no command. In the user's context, "
                                        u"environment strings such as %USERNAME% are expanded for that user unless "
                                        u"the profile is not loaded.")
                               .SetOptions(BrowseFile),
                           ownCommand()));
    map.Insert(WhenEnabled(MemberInfo(u"workDir", &m_workDir, u"")
                               .SetCaption(u"Working directory")
                               .SetHelp(u"The directory in which the command runs; empty: the server's own current "
                                        u"directory. Environment strings are expanded as in the command.")
                               .SetOptions(BrowseFolder),
                           ownCommand()));
    map.Insert(WhenEnabled(MemberInfo(u"execAsService", &m_execAsService, false)
                               .SetCaption(u"Execute as service")
                               .SetHelp(u"On: the command runs in the server's service context with global access. "
                                        u"Off: it runs in the logged-on user's context with that user's rights."),
                           ownCommand()));
    map.Insert(WhenEnabled(MemberInfo(u"noLoadProfile", &m_noLoadProfile, false)
                               .SetCaption(u"Do not load profile")
                               .SetHelp(u"On: the user's profile is not loaded for the command and no environment "
                                        u"strings are substituted."),
                           ownCommand(MakeEquals<bool>(&m_execAsService, true))));
    // The upper bound doubles as the mark for no limit: 9999 passes the range check and waits
    // without end, 10000 is refused, and the longest finite wait is 9998 seconds.
    map.Insert(WhenEnabled(WithRange(MemberInfo(u"maxWaitTime", &m_maxWaitTime, DWORD{0})
                                         .SetCaption(u"Max wait time")
                                         .SetHelp(u"Seconds the server waits for the command to finish before it "
                                                  u"goes on with the session; 0 does not wait, and " +
                                                  DecimalText(MaxWaitTimeLimit) +
                                                  u" waits without limit."),
                                     0, MaxWaitTimeLimit),
                           ownCommand()));
    map.Insert(WhenEnabled(MemberInfo(u"allowJobBreakaway", &m_allowJobBreakaway, false)
                               .SetCaption(u"Allow job breakaway")
                               .SetHelp(u"Whether a child process started by the command through the server's "
                                        u"tivro utility may keep running after the session ends."),
                           ownCommand()));
}
