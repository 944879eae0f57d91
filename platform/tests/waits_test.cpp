/*
 * Checks waits on one or several events: which event is reported, which auto-reset events are
 * consumed, which arguments are refused, and how a set on another thread ends a wait. A table
 * covers the any and all rules with a timeout of zero, so nothing blocks there. The threaded tests
 * publish kernel thread ids and call AllSleep before the deciding SetEvent, so that the set meets
 * a wait already under way.
 */
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Three events: 0 manual reset, 1 and 2 auto reset.
struct WaitCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    bool set[3];
    bool waitAll;
    DWORD result;
    // The states expected after the wait; a difference from `set` marks an auto-reset event that
    // the wait consumed.
    bool setAfter[3];
};

// Waiting for any takes just the lowest set event: with 1 and 2 set, the result is index 1 and
// event 2 stays set. Waiting for all takes nothing until all are set, so in the partly set row
// event 1 keeps its state.
const WaitCase kWaitCases[] = {
    {"AnyNoneSet", {false, false, false}, false, WAIT_TIMEOUT, {false, false, false}},
    {"AllNoneSet", {false, false, false}, true, WAIT_TIMEOUT, {false, false, false}},
    {"AnyTakesLowestIndexOnly", {false, true, true}, false, WAIT_OBJECT_0 + 1, {false, false, true}},
    {"AnyManualFirstTakesNothing", {true, true, true}, false, WAIT_OBJECT_0, {true, true, true}},
    {"AnyLastOnly", {false, false, true}, false, WAIT_OBJECT_0 + 2, {false, false, false}},
    {"AllPartlySetTakesNothing", {true, true, false}, true, WAIT_TIMEOUT, {true, true, false}},
    {"AllSetTakesEveryAutoReset", {true, true, true}, true, WAIT_OBJECT_0, {true, false, false}},
};

class WaitForMultipleTable : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitForMultipleTable, ResultAndStatesAfter)
{
    const WaitCase& c = GetParam();
    OwnedHandle events[] = {OwnedHandle(NewEvent(true, c.set[0])), OwnedHandle(NewEvent(false, c.set[1])),
                            OwnedHandle(NewEvent(false, c.set[2]))};
    HANDLE handles[] = {events[0], events[1], events[2]};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, c.waitAll, 0), c.result);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(IsSet(handles[i]), c.setAfter[i]) << "event " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitForMultipleTable, testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitForMultiple, FailsOnBadArguments)
{
    std::vector<OwnedHandle> owned;
    std::vector<HANDLE> many;
    // The `<=` makes one event more than the limit, for the case that must be refused.
    for (int i = 0; i <= MAXIMUM_WAIT_OBJECTS; ++i)
        many.push_back(owned.emplace_back(NewEvent(true, false)));
    // Closed with no new handle created in between, so the stale value cannot have been reused for
    // another object.
    HANDLE closed = NewEvent(true, false);
    CloseHandle(closed);
    HANDLE withBad[] = {many[0], closed};
    // Naming an object twice is refused when waiting for all, but accepted when waiting for any.
    HANDLE twice[] = {many[0], many[0]};
    struct Case {
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
        DWORD error;
    } cases[] = {
        {0, many.data(), FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE, ERROR_INVALID_PARAMETER},
        {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
        {2, withBad, FALSE, ERROR_INVALID_HANDLE},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), kWaitTimeout); // any may name one object twice
    // A wait on exactly the maximum count is valid, and the set event in last place gives the
    // highest index.
    SetEvent(many[MAXIMUM_WAIT_OBJECTS - 1]);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0),
              WAIT_OBJECT_0 + MAXIMUM_WAIT_OBJECTS - 1);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(WaitForSingle, TimesOutNoEarlier)
{
    OwnedHandle event(NewEvent(true, false));
    for (DWORD timeout : {1u, 30u, 120u}) {
        // The clock starts before the call, so the measured time covers the whole wait. Only the
        // lower bound is checked, because a busy machine may wake the thread late.
        auto start = Clock::now();
        EXPECT_EQ(WaitForSingleObject(event, timeout), kWaitTimeout);
        EXPECT_GE(Clock::now() - start, milliseconds(timeout));
    }
}

TEST(WaitForSingle, WokenBySetOnAnotherThread)
{
    OwnedHandle event(NewEvent(false, false));
    // Taken on the waiting thread itself, before the setter starts and reads it.
    const std::atomic<pid_t> waiter = KernelThreadId();
    std::thread setter([&] {
        EXPECT_TRUE(AllSleep({&waiter}));
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
    // The wait consumed the auto-reset event, so it is unset again.
    EXPECT_FALSE(IsSet(event));
}

TEST(WaitForMultiple, AllWaitsForTheLastOne)
{
    OwnedHandle first(NewEvent(false, false)), second(NewEvent(false, false));
    HANDLE both[] = {first, second};
    const std::atomic<pid_t> waiter = KernelThreadId();
    std::thread setter([&] {
        // Setting the first event early must neither end the wait nor be lost: both events are
        // consumed together once the second is set.
        SetEvent(first);
        EXPECT_TRUE(AllSleep({&waiter})); // the first alone does not end the wait
        SetEvent(second);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(IsSet(first));
    EXPECT_FALSE(IsSet(second));
}

TEST(WaitForSingle, AutoResetSetOnceReleasesOneWaiter)
{
    OwnedHandle event(NewEvent(false, false));
    DWORD results[2] = {};
    // Zero until each waiter stores its own id, right before it begins to wait.
    std::atomic<pid_t> ids[2] = {0, 0};
    const auto wait = [&](int i) {
        ids[i] = KernelThreadId();
        // The limit lets the thread that is not released finish, so the joins below return.
        results[i] = WaitForSingleObject(event, 3000);
    };
    std::thread waiters[] = {std::thread(wait, 0), std::thread(wait, 1)};
    EXPECT_TRUE(AllSleep({&ids[0], &ids[1]})) << "both threads wait before the event is set";
    SetEvent(event);
    for (auto& waiter : waiters)
        waiter.join();
    // The two sums together demand one success and one timeout, which also rules out a failed
    // wait.
    EXPECT_EQ((results[0] == WAIT_OBJECT_0) + (results[1] == WAIT_OBJECT_0), 1);
    EXPECT_EQ((results[0] == kWaitTimeout) + (results[1] == kWaitTimeout), 1);
}

} // namespace
