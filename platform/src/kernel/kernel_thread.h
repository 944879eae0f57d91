// Thread objects and the identity of the calling thread.
#pragma once

#include "waitable.h"

#include <memory>

namespace platform {

// A thread as a waitable object: signalled once the thread has ended.
class KernelThread : public Waitable {
public:
    explicit KernelThread(DWORD id) : m_id(id) {}
    const char* KindName() const override { return "thread"; }
    DWORD Id() const { return m_id; }

    // With WaitLock() held:
    bool IsSignalled(DWORD) const override { return m_ended; }
    DWORD ExitCode() const { return m_ended ? m_exitCode : static_cast<DWORD>(STILL_ACTIVE); }
    void End(DWORD exitCode);

private:
    const DWORD m_id;
    bool m_ended = false;
    DWORD m_exitCode = 0;
};

// A fresh thread id (never 0).
DWORD NewThreadId();
// The calling thread's id; a thread not started by the layer gets one on first use.
DWORD CurrentThreadId();
// The calling thread's object, made on first use for threads not started by the layer.
std::shared_ptr<KernelThread> CurrentKernelThread();

// Runs routine(param) as the body of the layer thread `object` on the calling (new) thread and
// returns its exit code; ExitThread inside the body comes back here.
DWORD RunThreadBody(const std::shared_ptr<KernelThread>& object, LPTHREAD_START_ROUTINE routine, LPVOID param);

// Bookkeeping of the threads the layer started, so that ExitThread on the main thread can let the
// process end with the last of them. Starting is noted before the thread is created.
void NoteThreadStarting();
void NoteThreadNotStarted();

// Mutexes owned by the thread become abandoned (with WaitLock() held).
void AbandonMutexesOf(DWORD threadId);

} // namespace platform
