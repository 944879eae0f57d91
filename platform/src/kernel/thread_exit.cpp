// How threads end: the body of a layer thread returns or calls ExitThread; ExitThread on the main
// thread waits for the layer's threads and then ends the process with the last exit code, running
// the quick-exit handlers (the console's terminal restore among them) but no static destructors.
#include "kernel/thread_record.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <unistd.h>

namespace platform {
namespace {

// The threads started through the layer that have not ended yet.
struct LiveThreads {
    std::mutex lock;
    std::condition_variable ended;
    unsigned count = 0;
    DWORD lastExitCode = 0; // of the thread that ended last
};

LiveThreads& Live()
{
    static LiveThreads* live = new LiveThreads; // never destroyed: threads may end during exit
    return *live;
}

// A thread leaves the count: it ended with the exit code, or it never started.
void LeaveLive(std::optional<DWORD> exitCode)
{
    auto& live = Live();
    std::lock_guard guard(live.lock);
    --live.count;
    if (exitCode)
        live.lastExitCode = *exitCode;
    live.ended.notify_all();
}

// The main thread has ended: the process lives on until the last layer thread ends.
[[noreturn]] void EndProcessAfterLastThread(DWORD mainExitCode)
{
    auto& live = Live();
    DWORD exitCode;
    {
        std::unique_lock guard(live.lock);
        live.lastExitCode = mainExitCode;
        live.ended.wait(guard, [&] { return live.count == 0; });
        exitCode = live.lastExitCode;
    }
    std::fflush(nullptr);
    std::quick_exit(static_cast<int>(exitCode));
}

bool IsMainThread() { return gettid() == getpid(); }

// The body under an exit point; only the record (a reference, never changed here) is used after
// ExitThread jumps back.
DWORD RunUntilExit(ThreadRecord& record, LPTHREAD_START_ROUTINE routine, LPVOID param)
{
    std::jmp_buf exitPoint;
    record.exitPoint = &exitPoint;
    if (setjmp(exitPoint) != 0) {
        record.exitPoint = nullptr;
        return record.exitCode;
    }
    DWORD exitCode = routine(param);
    record.exitPoint = nullptr;
    return exitCode;
}

} // namespace

void NoteThreadStarting()
{
    auto& live = Live();
    std::lock_guard guard(live.lock);
    ++live.count;
}

void NoteThreadNotStarted() { LeaveLive(std::nullopt); }

DWORD RunThreadBody(const std::shared_ptr<KernelThread>& object, LPTHREAD_START_ROUTINE routine, LPVOID param)
{
    ThreadRecord& record = CurrentThreadRecord();
    record.id = object->Id();
    record.object = object;
    DWORD exitCode = RunUntilExit(record, routine, param);
    FinishThread(record, exitCode);
    LeaveLive(exitCode);
    return exitCode;
}

} // namespace platform

void WINAPI ExitThread(DWORD dwExitCode)
{
    using namespace platform;
    ThreadRecord& record = CurrentThreadRecord();
    if (record.exitPoint) {
        record.exitCode = dwExitCode;
        std::longjmp(*record.exitPoint, 1);
    }
    FinishThread(record, dwExitCode);
    if (IsMainThread())
        EndProcessAfterLastThread(dwExitCode);
    pthread_exit(nullptr); // a thread started by other means
}
