// Beep: each tone reaches the observer with its frequency and duration, in order; none without one.
#include <tone_observer.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<DWORD, DWORD>> g_tones;

TEST(ToneObserver, HearsEachToneInOrder)
{
    const platform::ToneObserver previous =
        platform::SetToneObserver([](DWORD frequency, DWORD duration) { g_tones.emplace_back(frequency, duration); });
    EXPECT_TRUE(Beep(440, 100));
    EXPECT_TRUE(Beep(880, 5));
    EXPECT_NE(platform::SetToneObserver(previous), nullptr);
    EXPECT_TRUE(Beep(220, 1)); // no observer: not heard
    EXPECT_EQ(g_tones, (std::vector<std::pair<DWORD, DWORD>>{{440, 100}, {880, 5}}));
}

} // namespace
