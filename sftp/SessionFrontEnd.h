// What the SFTP session object needs of the command-line front end above it: the command
// interpreter's thread, the program-wide shutdown event and the interruption of console line
// input. The front end implements it; the session keeps no other tie to the front end.
#pragma once

#include "foundation/KvLibEvent.h"
#include "sftp/ResultCode.h"
#include "foundation/ThreadObject.h"
#include "foundation/ThreadRef.h"

class FileTransferSession;

// The command interpreter's thread as the session sees it.
class SessionCommandThread : public ThreadObject {
public:
    // Stores the session and binds the interpreter's reporters to it.
    virtual void BindSession(FileTransferSession& session) = 0;
};

class SessionFrontEnd {
public:
    virtual ~SessionFrontEnd() = default;
    // Fills the slot with a new command thread that has copied the client parameters it needs.
    virtual void CreateCommandThread(ThreadRef<SessionCommandThread>& slot) = 0;
    // Manual reset; signalled when the session ends.
    virtual KvLib::Event ShutdownEvent() = 0;
    // Wakes a thread blocked in console line input.
    virtual void InterruptConsoleInput() = 0;
    // The program's exit code, where the session records how it ended.
    virtual ResultCode& ExitCode() = 0;
};
