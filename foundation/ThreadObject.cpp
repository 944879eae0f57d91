// ThreadObject: start, thread procedure and reference counting.
#include "foundation/ThreadObject.h"

#include "foundation/Exceptions.h"
#include "foundation/StructuredException.h"

#include <cerrno>
#include <process.h>

namespace {

// Runs a thread object through its life: StartThreadImpl prepares it on the caller's thread, and
// ThreadProc runs the body and reports the end. The new thread's reference is counted before the
// thread exists and released as its last use of the object. startLock_ keeps running_ and stopped_
// in step between a start and the end of a run.
template <class Step>
void RunDroppingExceptions(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

} // namespace

ThreadObject::ThreadObject() : stopped_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    if (!stopped_) {
        const DWORD error = GetLastError();
        throw ThreadErr("ThreadObject: CreateEvent() failed - " +
                        std::string(TException::NarrowMessage(SystemError(error)).Text()));
    }
}

ThreadObject::~ThreadObject() { CloseHandle(stopped_); }

void ThreadObject::AddRef() { InterlockedIncrement(&references_); }

void ThreadObject::Release()
{
    if (InterlockedDecrement(&references_) == 0)
        delete this;
}

void StartThreadImpl(ThreadObject* thread)
{
    CriticalSection::Guard guard(thread->startLock_);
    if (thread->running_)
        throw ThreadErr("StartThreadImpl(): the thread is already running");
    // Called before any state changes, so an exception from it leaves nothing to undo.
    thread->OnStart();

    // A restart must not find the event of the previous run still set.
    const bool stoppedBefore = IsSet(thread->stopped_);
    ResetEvent(thread->stopped_);
    // Counted before creation, because the new thread may finish and release its reference before
    // _beginthreadex returns.
    InterlockedIncrement(&thread->references_);
    thread->running_ = true;
    const uintptr_t handle = _beginthreadex(nullptr, 0, &ThreadObject::ThreadProc, thread, 0, nullptr);
    if (handle) {
        // Closing the handle does not end the thread; owners wait on stopped_ instead.
        CloseHandle(reinterpret_cast<HANDLE>(handle));
        return;
    }

    const int error = errno;
    thread->running_ = false;
    InterlockedDecrement(&thread->references_);
    if (stoppedBefore)
        SetEvent(thread->stopped_);
    throw ThreadErr("StartThreadImpl: _beginthreadex() failed with error code " + std::to_string(error));
}

unsigned __stdcall ThreadObject::ThreadProc(void* threadObject)
{
    auto* thread = static_cast<ThreadObject*>(threadObject);
    InstallStructuredExceptionTranslator();
    RunDroppingExceptions([thread] { thread->Run(); });
    RunDroppingExceptions([thread] { thread->OnExit(); });
    {
        // The guard's block ends before Release, which may delete the object and the lock with it.
        CriticalSection::Guard guard(thread->startLock_);
        thread->running_ = false;
        SetEvent(thread->stopped_);
    }
    RunDroppingExceptions([thread] { thread->Release(); });
    _endthreadex(0);
}
