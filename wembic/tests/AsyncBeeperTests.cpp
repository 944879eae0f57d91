// The beeper: tones are queued and played on its thread; a stop ends the thread and the instance
// can be started again.
#include "wembic/AsyncBeeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

bool BecomesIdle()
{
    for (int i = 0; i < 200 && IsAsyncBeepBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !IsAsyncBeepBusy();
}

TEST(AsyncBeeper, QueuedTonesArePlayedAndTheQueueEmpties)
{
    StopAsyncBeeper(); // no instance or no thread yet: returns at once
    AsyncBeep(500, 100);
    AsyncBeep(500, 100);
    EXPECT_TRUE(BecomesIdle());
    StopAsyncBeeper();
    StopAsyncBeeper();
}

TEST(AsyncBeeper, StartsAgainAfterAStop)
{
    StartAsyncBeeper();
    StopAsyncBeeper();
    AsyncBeep(500, 100); // starts the thread again
    EXPECT_TRUE(BecomesIdle());
    StopAsyncBeeper();
}

} // namespace
