// The SFTP session's front end in dravo: the command interpreter as its command thread, the
// program's shutdown event, the console's line input and the program's exit code.
#pragma once

#include "sftp/SessionFrontEnd.h"

class ProgramParameters;

class InterpreterFrontEnd : public SessionFrontEnd {
public:
    // The parameters must outlive the front end.
    explicit InterpreterFrontEnd(const ProgramParameters& parameters) : m_parameters(parameters) {}

    void CreateCommandThread(ThreadRef<SessionCommandThread>& slot) override;
    KvLib::Event ShutdownEvent() override;
    void InterruptConsoleInput() override;
    ResultCode& ExitCode() override;

private:
    const ProgramParameters& m_parameters;
};
