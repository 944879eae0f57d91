/*
 * Connects the SFTP session to the program: it supplies a command thread made from the stored
 * parameters, the program's shutdown event and exit code, and a way to cancel console input.
 */
#include "dravo/interpreter/InterpreterFrontEnd.h"

#include "dravo/startup/ResultCode.h"
#include "dravo/startup/ShutdownEvents.h"
#include "dravo/console/Console.h"
#include "dravo/interpreter/CommandInterpreter.h"

void InterpreterFrontEnd::CreateCommandThread(ThreadRef<SessionCommandThread>& slot)
{
    CommandThread::Create(slot, m_parameters);
}

KvLib::Event InterpreterFrontEnd::ShutdownEvent() { return GetShutdownEvent(); }

void InterpreterFrontEnd::InterruptConsoleInput() { Console().CancelInput(); }

ResultCode& InterpreterFrontEnd::ExitCode() { return ProgramResult(); }
