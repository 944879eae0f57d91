// Waits of the engine tests for a state they need: each has the same generous limit (a sanitized
// build on a loaded machine) and fails the test with what it waited for when the limit passes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace SftpTest {

inline constexpr DWORD kStateWaitMs = 120000;

// The index of the first signalled event; -1, with a test failure, when none was signalled in time.
inline int AwaitEvents(std::initializer_list<HANDLE> events, const std::string& what)
{
    const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.begin(), FALSE, kStateWaitMs);
    if (result < WAIT_OBJECT_0 + events.size())
        return static_cast<int>(result - WAIT_OBJECT_0);
    ADD_FAILURE() << "waited " << kStateWaitMs / 1000 << " s in vain for " << what;
    return -1;
}

inline bool AwaitEvent(HANDLE event, const std::string& what) { return AwaitEvents({event}, what) == 0; }

// Polls `done` until it holds; false, with a test failure, when it did not hold in time.
inline bool AwaitState(const std::function<bool()>& done, const std::string& what)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStateWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            ADD_FAILURE() << "waited " << kStateWaitMs / 1000 << " s in vain for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace SftpTest
