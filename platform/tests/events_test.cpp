/*
 * Drives named and unnamed events and mutexes through the Win32 calls and checks wait results,
 * error codes and how long a name lives. The event tests poll the state with IsSet, which uses up
 * the signal of an auto-reset event, so the order of the checks matters. The mutex tests need a
 * second thread, because the owner's own wait succeeds at once. RunToEnd runs such a thread to its
 * end and hands back its exit code as the answer.
 */
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(Event, ManualResetStaysSetAutoResetIsTakenByOneWait)
{
    OwnedHandle manual(NewEvent(true, true));
    OwnedHandle automatic(NewEvent(false, true));
    EXPECT_TRUE(IsSet(manual));
    EXPECT_TRUE(IsSet(manual));
    EXPECT_TRUE(IsSet(automatic));
    EXPECT_FALSE(IsSet(automatic));
    ASSERT_TRUE(ResetEvent(manual));
    EXPECT_FALSE(IsSet(manual));
    ASSERT_TRUE(SetEvent(automatic));
    ASSERT_TRUE(SetEvent(automatic)); // setting a set event does not count twice
    EXPECT_TRUE(IsSet(automatic));
    EXPECT_FALSE(IsSet(automatic));
}

TEST(Event, SetAndResetRefuseOtherHandles)
{
    OwnedHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    HANDLE closed = NewEvent(true, false);
    CloseHandle(closed);
    // The mutex and the current thread's pseudo handle stand for live objects of another kind, the
    // closed handle and null for none. All four must give the same code.
    for (HANDLE handle : {static_cast<HANDLE>(mutex), closed, HANDLE(nullptr), GetCurrentThread()}) {
        EXPECT_FALSE(SetEvent(handle));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ResetEvent(handle));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(Event, NamedTwiceIsOneObject)
{
    // A stale error is planted so that the check below proves that creation itself sets
    // ERROR_SUCCESS.
    SetLastError(ERROR_ACCESS_DENIED);
    OwnedHandle first(CreateEventA(nullptr, TRUE, FALSE, "events-test-shared"));
    ASSERT_NE(first.value, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    OwnedHandle second(CreateEventW(nullptr, FALSE, TRUE, u"events-test-shared")); // mode and state ignored
    ASSERT_NE(second.value, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(first.value, second.value);
    // The second call asked for a set event, so finding it unset shows that the first one's state
    // was kept.
    EXPECT_FALSE(IsSet(second));
    SetEvent(first);
    EXPECT_TRUE(IsSet(second));
    EXPECT_TRUE(IsSet(second)); // still manual reset
}

TEST(Event, NamesWithLoneSurrogatesAreKeptApart)
{
    OwnedHandle high(CreateEventW(nullptr, TRUE, FALSE, u"events-test-\xD800"));
    ASSERT_NE(high.value, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // If lone surrogates were turned into one replacement character, this name would meet the one
    // above and give ERROR_ALREADY_EXISTS.
    OwnedHandle low(CreateEventW(nullptr, TRUE, FALSE, u"events-test-\xDC00"));
    ASSERT_NE(low.value, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    OwnedHandle again(CreateEventW(nullptr, TRUE, FALSE, u"events-test-\xD800"));
    ASSERT_NE(again.value, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // A pair is one code point: the same name as its UTF-8 spelling.
    OwnedHandle pair(CreateEventW(nullptr, TRUE, FALSE, u"events-test-\U0001F600"));
    OwnedHandle narrow(CreateEventA(nullptr, TRUE, FALSE, "events-test-\xF0\x9F\x98\x80"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST(Event, NameIsFreeAgainWhenTheLastHandleCloses)
{
    CloseHandle(CreateEventA(nullptr, TRUE, TRUE, "events-test-reused"));
    // Asks for an unset event where the first was set, so IsSet tells a new object from a
    // surviving one.
    OwnedHandle again(CreateEventA(nullptr, TRUE, FALSE, "events-test-reused"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(IsSet(again));
}

TEST(Event, NameOfAnotherKindOfObjectIsRefused)
{
    OwnedHandle mutex(CreateMutexA(nullptr, FALSE, "events-test-mutex"));
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "events-test-mutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    std::string tooLong(MAX_PATH + 1, 'n');
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, tooLong.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

// Exit code 1 when the thread could take the mutex (and gave it back), else 0.
DWORD WINAPI TryTakeMutex(LPVOID mutex)
{
    if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0)
        return 0;
    ReleaseMutex(mutex);
    return 1;
}

DWORD WINAPI TakeMutexAndExit(LPVOID mutex)
{
    WaitForSingleObject(mutex, 0);
    ExitThread(5); // ends holding it
}

DWORD RunToEnd(LPTHREAD_START_ROUTINE routine, LPVOID param)
{
    OwnedHandle thread(CreateThread(nullptr, 0, routine, param, 0, nullptr));
    // Returned if the wait or the query fails; it differs from the 0, 1 and 5 that the tests
    // expect.
    DWORD exitCode = STILL_ACTIVE;
    if (WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0)
        GetExitCodeThread(thread, &exitCode);
    return exitCode;
}

TEST(Mutex, RecursiveOwnershipAndRelease)
{
    // Created owned, so the count is 1, then 2 with the wait, then 1 and 0 with the releases; a
    // third release is refused.
    OwnedHandle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // the owner takes it again
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(RunToEnd(TryTakeMutex, mutex), 0u); // still held once
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(RunToEnd(TryTakeMutex, mutex), 1u);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(Mutex, AbandonedWhenTheOwnerEnds)
{
    OwnedHandle first(CreateMutexA(nullptr, FALSE, nullptr));
    OwnedHandle second(CreateMutexA(nullptr, FALSE, nullptr));
    ASSERT_EQ(RunToEnd(TakeMutexAndExit, second), 5u);
    OwnedHandle blocker(NewEvent(true, false));
    HANDLE set[] = {blocker, second};
    // The blocker is never set, so only the mutex at index 1 can end the wait, and its index is
    // added to WAIT_ABANDONED_0.
    EXPECT_EQ(WaitForMultipleObjects(2, set, FALSE, 0), WAIT_ABANDONED_0 + 1);
    // An abandoned wait still grants ownership, which is why this release succeeds.
    ASSERT_TRUE(ReleaseMutex(second));
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); // abandoned only once
    ReleaseMutex(second);

    // The lambda returns without releasing, and join makes sure the thread has ended before the
    // wait below looks for the abandoned mutex.
    std::thread([&] { WaitForSingleObject(first, 0); }).join(); // a thread the layer did not start
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_ABANDONED);
    ReleaseMutex(first);
}

} // namespace
