// Waits: results on one and several handles, time-outs, abandoned mutexes and failures.
#include "foundation/KvLibEvent.h"
#include "foundation/KvLibWait.h"

#include "KvLibTestSupport.h"

#include <vector>

namespace {

// Checks how KvLib turns the outcome of a Win32 wait into one DWORD. A signalled handle gives its
// index in the list, a time-out gives the number of handles, and an abandoned mutex in a list
// gives a value above both. KvLib::Wait raises an EventException when the wait itself fails, while
// RecordingWait keeps the failure for the caller to read. The fixture supplies three fresh events
// to each test.
constexpr DWORD kNoTime = 0;
constexpr DWORD kShortTime = 20;

// Three manual-reset events, none signalled.
class KvLibWaitTest : public ::testing::Test {
protected:
    std::vector<HANDLE> Handles() const { return {m_events[0].Get(), m_events[1].Get(), m_events[2].Get()}; }

    KvLib::Event m_events[3] = {{false, true}, {false, true}, {false, true}};
};

// A mutex taken by a thread that ends without releasing it.
HANDLE AbandonedMutex()
{
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    const HANDLE thread = CreateThread(
        nullptr, 0, [](LPVOID m) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(m), INFINITE); }, mutex,
        0, nullptr);
    // Only once the thread has ended is the mutex abandoned, so callers get it in that state. They
    // also take over closing it.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return mutex;
}

TEST_F(KvLibWaitTest, SeveralEventsWithNoneSetTimeOutWithTheHandleCount)
{
    // 99 is no outcome the tests expect, so a result that was not written stands out.
    DWORD result = 99;
    KvLib::Wait().WaitForMultiple(Handles(), kShortTime, false, result);
    // A time-out reads as one past the last index: 3 for three handles, 2 for the two below.
    EXPECT_EQ(result, 3u);
    KvLib::Wait().WaitForMultiple({m_events[0].Get(), m_events[1].Get()}, kNoTime, false, result);
    EXPECT_EQ(result, 2u);
}

TEST_F(KvLibWaitTest, SeveralEventsWithOneSetGiveItsIndex)
{
    m_events[1].Set(true);
    DWORD result = 99;
    KvLib::Wait().WaitForMultiple(Handles(), kShortTime, false, result);
    EXPECT_EQ(result, 1u);
    KvLib::Wait().WaitForMultiple(Handles(), kShortTime, true, result);
    EXPECT_EQ(result, 3u) << "waiting for all times out while one is set";
    KvLib::Wait().Wait(m_events[0].Get(), m_events[1].Get(), false, result);
    EXPECT_EQ(result, 1u);
    m_events[2].Set(true);
    // Events 2 and 1 are both set and stand at positions 0 and 2 of this call. The lowest position
    // wins, so the result is 0.
    KvLib::Wait().Wait(m_events[2].Get(), m_events[0].Get(), m_events[1].Get(), false, result);
    EXPECT_EQ(result, 0u);
}

TEST_F(KvLibWaitTest, SingleWaitGivesZeroWhenSignalledAndOneOnTimeOut)
{
    DWORD result = 99;
    KvLib::Wait().WaitForSingle(m_events[0].Get(), kNoTime, result);
    EXPECT_EQ(result, 1u);
    m_events[0].Set(true);
    KvLib::Wait().WaitForSingle(m_events[0].Get(), kNoTime, result);
    EXPECT_EQ(result, 0u);
    EXPECT_NO_THROW(KvLib::Wait().Wait(m_events[0].Get()));
}

TEST_F(KvLibWaitTest, AbandonedMutexes)
{
    OwnedHandle first(AbandonedMutex());
    DWORD result = 99;
    KvLib::Wait().WaitForSingle(first.Get(), kNoTime, result);
    // On a single handle an abandoned mutex counts as signalled. The wait also takes the mutex, so
    // it is no longer abandoned and the next check needs a new one.
    EXPECT_EQ(result, 0u);
    OwnedHandle second(AbandonedMutex());
    KvLib::Wait().WaitForMultiple({m_events[0].Get(), second.Get()}, kNoTime, false, result);
    // WAIT_ABANDONED_0 is 128, and the mutex is at index 1, which makes 129.
    EXPECT_EQ(result, 129u);
}

TEST_F(KvLibWaitTest, FailedWaitsRaiseOrRecordAndLeaveTheResult)
{
    const HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(closed);
    DWORD result = 99;
    try {
        KvLib::Wait().WaitForMultiple({m_events[0].Get(), closed}, kNoTime, false, result);
        FAIL() << "no exception";
    } catch (const KvLib::EventException& e) {
        EXPECT_EQ(e.FunctionName(), u"WaitForMultipleObject()");
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_THROW(KvLib::Wait().Wait(closed), KvLib::EventException);

    KvLib::RecordingWait wait;
    wait.WaitForSingle(closed, kNoTime, result);
    EXPECT_EQ(wait.FunctionName(), u"WaitForSingleObject()");
    EXPECT_EQ(result, 99u);
    // An empty list is a failure too. It replaces the failure recorded by the wait before, as the
    // changed function name shows.
    wait.WaitForMultiple({}, kNoTime, false, result);
    EXPECT_EQ(wait.FunctionName(), u"WaitForMultipleObject()");
    EXPECT_EQ(result, 99u);
}

} // namespace
