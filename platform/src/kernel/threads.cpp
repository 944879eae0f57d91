// CreateThread and the thread objects' exit codes.
#include "kernel/kernel_thread.h"

#include "kernel/exit_code.h"
#include "kernel/fail.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <pthread.h>

namespace platform {
namespace {

// Runs Win32 threads as detached pthreads whose exit codes live in shared KernelThread objects.
// CreateThread makes the object and its handle, then StartThread passes a heap block to
// ThreadEntry, which runs the routine through RunThreadBody. If the start fails, the count, the
// block and the handle are all taken back.
constexpr SIZE_T kMinStackSize = 256 * 1024;

struct StartBlock {
    std::shared_ptr<KernelThread> object;
    LPTHREAD_START_ROUTINE routine;
    LPVOID param;
};

void* ThreadEntry(void* arg)
{
    // From here the new thread owns the block and frees it when the body is over.
    std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(arg));
    RunThreadBody(start->object, start->routine, start->param);
    return nullptr;
}

DWORD ErrorFromCreateErrno(int error) { return error == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY; }

// Starts the detached thread; ERROR_SUCCESS or the error.
DWORD StartThread(const std::shared_ptr<KernelThread>& object, SIZE_T stackSize,
                  LPTHREAD_START_ROUTINE routine, LPVOID param)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Zero keeps the default size; a request for 65536 bytes is raised to 262144.
    int error = stackSize == 0 ? 0 : pthread_attr_setstacksize(&attributes, std::max(stackSize, kMinStackSize));
    if (error == 0) {
        auto* start = new StartBlock{object, routine, param};
        // Counted before creation, since a short thread could otherwise leave the count before
        // joining it and wrap the unsigned value below 0.
        NoteThreadStarting();
        pthread_t thread;
        error = pthread_create(&thread, &attributes, ThreadEntry, start);
        if (error != 0) {
            NoteThreadNotStarted();
            delete start;
        }
    }
    pthread_attr_destroy(&attributes);
    return error == 0 ? ERROR_SUCCESS : ErrorFromCreateErrno(error);
}

} // namespace

void KernelThread::End(DWORD exitCode)
{
    // The code is stored before the end is marked and the waiters are woken, as they may ask for
    // it next.
    m_exitCode = exitCode;
    m_ended = true;
    WakeWaiters();
}

} // namespace platform

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    using namespace platform;
    if (!lpStartAddress || (dwCreationFlags & ~static_cast<DWORD>(STACK_SIZE_PARAM_IS_A_RESERVATION)) != 0)
        return Fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
    auto object = std::make_shared<KernelThread>(NewThreadId());
    // Inserted before the start, so a failure here leaves no thread running.
    HANDLE handle = InsertHandle(object);
    if (!handle)
        return nullptr;
    if (DWORD error = StartThread(object, dwStackSize, lpStartAddress, lpParameter); error != ERROR_SUCCESS) {
        RemoveHandle(handle);
        return Fail(error, HANDLE(nullptr));
    }
    if (lpThreadId)
        *lpThreadId = object->Id();
    return handle;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    return platform::ReportExitCode<platform::KernelThread>(hThread, lpExitCode);
}
