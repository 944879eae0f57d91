// The record of the child process of the interpreter's "!" command, so that the console control
// handler can tell a Ctrl-C meant for the child from one meant for the program. Every member is
// used under the record's own lock, from the interpreter and the control-handler threads alike.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/DateTime.h"

#include <windows.h>

class LocalShell {
public:
    // How long after a child's end a control signal still counts as the child's.
    static constexpr int64_t AfterEndMs = 2000;

    LocalShell() = default;
    // Ends a child that still runs, as End does.
    ~LocalShell();
    LocalShell(const LocalShell&) = delete;
    LocalShell& operator=(const LocalShell&) = delete;

    // A child is about to be started.
    void Begin();
    // The started child's handles, owned from now on.
    void SetChild(HANDLE process, HANDLE thread);
    // Terminates a stored process (exit code 0) and closes the handles; records the end time.
    void End();
    // While a child starts or runs, and for AfterEndMs after End (also when the clock has gone back
    // since then).
    bool IsActive() const;
    // As IsActive, at the given time.
    bool IsActiveAt(DateTime now) const;
    DateTime EndTime() const;

    // The program-wide record.
    static LocalShell& Instance();

private:
    mutable CriticalSection m_lock;
    bool m_running = false;
    DateTime m_endTime;
    HANDLE m_process = nullptr;
    HANDLE m_thread = nullptr;
};
