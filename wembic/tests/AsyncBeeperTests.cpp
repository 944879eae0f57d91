// The beeper: tones are queued and played on its thread, in order; a stop ends the thread and the
// instance can be started again.
#include "wembic/AsyncBeeper.h"

#include <tone_observer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Tones = std::vector<std::pair<DWORD, DWORD>>;

std::mutex g_lock;
Tones g_played;

// Hears the tones the beeper's thread plays.
class AsyncBeeperTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = platform::SetToneObserver([](DWORD frequency, DWORD duration) {
            std::lock_guard<std::mutex> guard(g_lock);
            g_played.emplace_back(frequency, duration);
        });
    }
    void TearDown() override
    {
        StopAsyncBeeper();
        platform::SetToneObserver(m_previous);
        g_played.clear();
    }

    // The tones played once the queue is empty (within ten seconds).
    static Tones PlayedOnceIdle()
    {
        for (int i = 0; i < 1000 && IsAsyncBeepBusy(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(IsAsyncBeepBusy());
        std::lock_guard<std::mutex> guard(g_lock);
        return g_played;
    }

private:
    platform::ToneObserver m_previous = nullptr;
};

TEST_F(AsyncBeeperTest, QueuedTonesArePlayedInOrderAndTheQueueEmpties)
{
    StopAsyncBeeper(); // no instance or no thread yet: returns at once
    AsyncBeep(500, 100);
    AsyncBeep(750, 40);
    EXPECT_EQ(PlayedOnceIdle(), (Tones{{500, 100}, {750, 40}}));
    StopAsyncBeeper();
    StopAsyncBeeper();
}

TEST_F(AsyncBeeperTest, StartsAgainAfterAStop)
{
    StartAsyncBeeper();
    StopAsyncBeeper();
    AsyncBeep(600, 100); // starts the thread again
    EXPECT_EQ(PlayedOnceIdle(), (Tones{{600, 100}}));
}

} // namespace
