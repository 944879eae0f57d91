// LogonCommand: a command the server runs for a user at logon or logoff. The account form adds
// useDefault, by which the account takes its group's command for the same event; the group form
// neither describes nor stores it, and keeps it false.
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <windows.h>

#include <string>

class LogonCommand : public MemberMapEvaluator {
public:
    static constexpr DWORD MaxWaitTimeLimit = 9999;  // also: wait without limit

    explicit LogonCommand(bool accountForm);
    // A fresh evaluator holding the source's data, its form included.
    LogonCommand(const LogonCommand& other);
    ~LogonCommand() override;

    // Copies the data members, the form included; not the evaluator state.
    LogonCommand& operator=(const LogonCommand& other);

    void DescribeMembers(MemberMap& map) override;

    bool AccountForm() const { return m_accountForm; }

    bool m_useDefault = false;
    std::u16string m_command;
    std::u16string m_workDir;
    bool m_execAsService = false;
    bool m_noLoadProfile = false;
    DWORD m_maxWaitTime = 0;
    bool m_allowJobBreakaway = false;

private:
    bool m_accountForm;
};
