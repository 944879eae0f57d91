/*
 * Checks how kernel handles are closed and duplicated, and how the current process and thread are
 * identified. Events serve as cheap objects: a test makes one, closes or duplicates its handle,
 * and then uses the result to see whether the object still lives. Handles that survive a test are
 * held by OwnedHandle, while those a call is expected to close are kept raw so that they are not
 * closed a second time.
 */
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

TEST(CloseHandle, RefusesHandlesThatNameNothing)
{
    HANDLE closed = NewEvent(true, false);
    ASSERT_TRUE(CloseHandle(closed));
    // The closed event's value is tried again right away, before any new handle is made that could
    // be given the same value.
    const HANDLE bad[] = {nullptr, closed, reinterpret_cast<HANDLE>(0x1235), reinterpret_cast<HANDLE>(0x7fff0000)};
    for (HANDLE handle : bad) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle)) << handle;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << handle;
    }
}

TEST(CloseHandle, PseudoHandlesCloseAsNoOp)
{
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    // A wait on the process times out because it is still running; an invalid handle would make
    // the wait fail instead.
    EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), kWaitTimeout); // still there
}

TEST(DuplicateHandle, NewValueForTheSameObject)
{
    HANDLE original = NewEvent(true, false);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    // The copy gets an owner while the original stays raw, since the test closes that one itself.
    OwnedHandle owned(copy);
    EXPECT_NE(copy, original);
    ASSERT_TRUE(CloseHandle(original));
    ASSERT_TRUE(SetEvent(copy)); // the object outlives the original handle
    EXPECT_TRUE(IsSet(copy));
}

TEST(DuplicateHandle, CloseSourceClosesItWhateverTheOutcome)
{
    // Left without an owner, because the duplication itself closes this handle.
    HANDLE source = NewEvent(true, false);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS));
    OwnedHandle owned(copy);
    EXPECT_FALSE(CloseHandle(source));

    HANDLE second = NewEvent(true, false);
    // The event handle in copy stands where a process is expected, so the duplication fails, yet
    // the source is closed all the same. The owner above keeps its own value and is not affected
    // by what the call writes to copy.
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), second, copy /* not a process */, &copy, 0, FALSE,
                                 DUPLICATE_CLOSE_SOURCE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(second));
}

TEST(DuplicateHandle, Errors)
{
    OwnedHandle event(NewEvent(true, false));
    HANDLE target = nullptr;
    struct Case {
        HANDLE sourceProcess, source;
        LPHANDLE target;
        DWORD options, error;
    } cases[] = {
        {event, event, &target, DUPLICATE_SAME_ACCESS, ERROR_INVALID_HANDLE},              // not a process
        {GetCurrentProcess(), nullptr, &target, DUPLICATE_SAME_ACCESS, ERROR_INVALID_HANDLE}, // no source
        {GetCurrentProcess(), event, nullptr, DUPLICATE_SAME_ACCESS, ERROR_INVALID_PARAMETER}, // nowhere to put it
        {GetCurrentProcess(), event, &target, 0x100, ERROR_INVALID_PARAMETER},              // unknown option
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DuplicateHandle(c.sourceProcess, c.source, GetCurrentProcess(), c.target, 0, FALSE, c.options));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A refused call leaves the output as it was, whichever argument was at fault.
    EXPECT_EQ(target, nullptr);
}

// Runs on the new thread, because the pseudo handle stands for whichever thread uses it.
// Duplicating it here gives a real handle that other threads can use for this one.
DWORD WINAPI PassOwnHandle(LPVOID out)
{
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), static_cast<HANDLE*>(out), 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    return 41;
}

TEST(DuplicateHandle, OfTheThreadPseudoHandleNamesTheCallingThread)
{
    HANDLE own = nullptr;
    OwnedHandle thread(CreateThread(nullptr, 0, PassOwnHandle, &own, 0, nullptr));
    // The wait must come before the handle is read: the thread writes it, and its end guarantees
    // that the write is done.
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    OwnedHandle duplicate(own);
    ASSERT_NE(own, nullptr);
    // An ended thread is signalled, so a wait of zero succeeds. Together with the exit code 41
    // this shows that the handle names the new thread and not the waiting one.
    EXPECT_EQ(WaitForSingleObject(own, 0), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(own, &exitCode));
    EXPECT_EQ(exitCode, 41u);
}

TEST(CurrentIds, ProcessIsThePidAndThreadsDiffer)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    // Joining before the comparison makes the other thread's write visible. The calling thread is
    // alive throughout, so the two ids cannot be the same one reused.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(GetCurrentThreadId(), mine);
}

} // namespace
