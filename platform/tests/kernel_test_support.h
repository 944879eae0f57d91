// Helpers of the kernel tests: a handle closed at scope end, the wait results as numbers, the limit of a
// wait for an expected event, and whether threads have begun to wait.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

struct OwnedHandle {
    HANDLE value;
    explicit OwnedHandle(HANDLE h) : value(h) {}
    ~OwnedHandle()
    {
        if (value)
            CloseHandle(value);
    }
    OwnedHandle(OwnedHandle&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    operator HANDLE() const { return value; }
};

inline HANDLE NewEvent(bool manualReset, bool initialState)
{
    return CreateEventA(nullptr, manualReset, initialState, nullptr);
}

inline bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

constexpr DWORD kWaitTimeout = WAIT_TIMEOUT;
// The longest a test waits for an event it expects (a thread's, a signal's, another process's): a
// sanitized build on a loaded machine; a wait that ends as expected returns at once.
constexpr DWORD kEventWaitMs = 60000;

inline pid_t KernelThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// True once each thread (kernel ids, 0: not started yet) sleeps in the kernel, as a thread blocked in
// a wait does; false after the event wait limit.
inline bool AllSleep(const std::vector<const std::atomic<pid_t>*>& threads)
{
    const auto sleeps = [](pid_t thread) {
        std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
        std::stringstream text;
        text << stat.rdbuf();
        const std::string line = text.str();
        const size_t end = line.rfind(')');
        return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'S';
    };
    for (DWORD waited = 0; waited < kEventWaitMs; waited += 10) {
        bool all = true;
        for (const std::atomic<pid_t>* thread : threads)
            all = all && *thread != 0 && sleeps(*thread);
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
