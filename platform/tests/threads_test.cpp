/*
 * Runs threads started in three ways and checks how they end: by returning, by exiting deep inside
 * calls, and as the last thread of the process. A Gate carries data between test and worker; the
 * test reads the worker's fields after waiting for the thread, and the Gate has to outlive it.
 * Cases that end the main thread run in a child process through EXPECT_EXIT, so the test runner
 * survives them.
 */
#include "kernel_test_support.h"

#include <process.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct Gate {
    // Manual reset and initially unset: the worker that waits on it stays blocked until the test
    // sets it.
    OwnedHandle release{NewEvent(true, false)};
    DWORD seenId = 0;
    // Set by the statements after an exit call, so it stays false as long as that call does not
    // return.
    bool ranPastExit = false;
};

// Holding the thread at the gate lets the test see it while it is surely still running.
DWORD WINAPI WaitAtGateThenReturn(LPVOID param)
{
    auto* gate = static_cast<Gate*>(param);
    gate->seenId = GetCurrentThreadId();
    WaitForSingleObject(gate->release, INFINITE);
    return 17;
}

TEST(CreateThread, StillActiveUntilItEndsThenItsExitCode)
{
    Gate gate;
    DWORD id = 0;
    OwnedHandle thread(CreateThread(nullptr, 0, WaitAtGateThenReturn, &gate, 0, &id));
    ASSERT_NE(thread.value, nullptr);
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, static_cast<DWORD>(STILL_ACTIVE));
    // A running thread's handle is not signalled, so this short wait must time out.
    EXPECT_EQ(WaitForSingleObject(thread, 20), kWaitTimeout);
    // Has to come before the endless wait below, or worker and test would wait for each other.
    SetEvent(gate.release);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 17u);
    EXPECT_EQ(gate.seenId, id);
    EXPECT_NE(id, GetCurrentThreadId());
}

// Sits two calls below the thread function; the callers' flags and the return value 1 would betray
// an exit that merely returned to them.
void ExitHere() { ExitThread(0x8805); }

void ExitTwoCallsDown(Gate& gate)
{
    ExitHere();
    gate.ranPastExit = true;
}

DWORD WINAPI ExitDeepInside(LPVOID param)
{
    auto* gate = static_cast<Gate*>(param);
    ExitTwoCallsDown(*gate);
    gate->ranPastExit = true;
    return 1;
}

// If the catch-all swallowed the exit, control would reach the flag and the thread would end with
// 1 instead of 0x8805.
unsigned __stdcall EndThreadExInsideTry(void* param)
{
    auto* gate = static_cast<Gate*>(param);
    try {
        _endthreadex(0x8805);
    } catch (...) { // no handler sees the thread end
    }
    gate->ranPastExit = true;
    return 1;
}

TEST(ExitThread, EndsOnlyTheCallingThreadWithItsCode)
{
    Gate created, begun;
    OwnedHandle first(CreateThread(nullptr, 0, ExitDeepInside, &created, 0, nullptr));
    unsigned id = 0;
    OwnedHandle second(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndThreadExInsideTry, &begun, 0, &id)));
    ASSERT_NE(first.value, nullptr);
    ASSERT_NE(second.value, nullptr);
    EXPECT_NE(id, 0u);
    HANDLE both[] = {first, second};
    // Waits for both threads to end, so their exit codes are final and the flags can be read
    // without a lock.
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE thread : both) {
        DWORD exitCode = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
        EXPECT_EQ(exitCode, 0x8805u);
    }
    EXPECT_FALSE(created.ranPastExit);
    EXPECT_FALSE(begun.ranPastExit);
}

TEST(ExitThread, OnAThreadTheLayerDidNotStart)
{
    bool ranPastExit = false;
    std::thread([&] {
        ExitThread(3);
        ranPastExit = true;
    }).join();
    EXPECT_FALSE(ranPastExit);
}

// The delay lets this thread outlive a main thread that exits right after starting it.
DWORD WINAPI ReturnSevenLater(LPVOID)
{
    Sleep(100);
    return 7;
}

TEST(ExitThreadDeathTest, OnTheMainThreadTheProcessEndsWithTheLastThread)
{
    // With no other thread left, the main thread's code becomes the process's code.
    EXPECT_EXIT(ExitThread(3), testing::ExitedWithCode(3), "");
    // The main thread ends with 3 while the worker still sleeps; the process lives on and takes
    // the worker's 7. Closing the handle does not stop the thread.
    EXPECT_EXIT(
        {
            CloseHandle(CreateThread(nullptr, 0, ReturnSevenLater, nullptr, 0, nullptr));
            ExitThread(3);
        },
        testing::ExitedWithCode(7), "");
    // The handler is registered inside the child, and its text on stderr shows that this ending
    // runs the quick-exit handlers.
    EXPECT_EXIT(
        {
            std::at_quick_exit([] { std::fputs("handlers ran\n", stderr); });
            ExitThread(3);
        },
        testing::ExitedWithCode(3), "handlers ran");
}

TEST(CreateThread, RefusesBadArguments)
{
    const DWORD kCreateSuspended = 0x4;
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateThread(nullptr, 0, ReturnSevenLater, nullptr, kCreateSuspended, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // _beginthreadex reports failure by returning 0 and setting errno, so errno is cleared first.
    errno = 0;
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
    // A valid handle of the wrong kind is refused just as an invalid one is.
    OwnedHandle event(NewEvent(true, true));
    DWORD exitCode = 0;
    EXPECT_FALSE(GetExitCodeThread(event, &exitCode));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(CreateThread, SmallStackSizeIsRaisedToAWorkableOne)
{
    // One 4096-byte page is very little stack, yet the thread must start, sleep and return its 7.
    OwnedHandle thread(CreateThread(nullptr, 4096, ReturnSevenLater, nullptr, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 7u);
}

} // namespace
