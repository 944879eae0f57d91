// type, get, put and queue.
#include "dravo/interpreter/CommandInterpreter.h"

#include "foundation/CmdLine.h"
#include "sftp/FileTransferSession.h"

void CommandInterpreter::CommandType(CmdLine& commandLine) { commandLine.CheckUnreferenced(false); }

void CommandInterpreter::CommandGet(CmdLine& commandLine) { commandLine.CheckUnreferenced(false); }

void CommandInterpreter::CommandPut(CmdLine& commandLine) { commandLine.CheckUnreferenced(false); }

void CommandInterpreter::CommandQueue(CmdLine& commandLine) { commandLine.CheckUnreferenced(false); }

void CommandInterpreter::QueueDownload(const TransferSettings& settings, bool background)
{
    if (background)
        BackgroundDownloadQueue().Add(settings, &m_status);
    else
        ForegroundDownloadQueue().Add(settings, &m_progress);
}
