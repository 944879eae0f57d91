/*
 * Exercises the critical-section and interlocked calls, first for their rules on one thread and
 * then for exact totals under load. The fixture gives its tests a fresh section, initialized
 * before the body and deleted after it, so a body has to leave the section as often as it entered.
 * Ownership is judged from outside, by a short-lived second thread that tries to enter. The load
 * tests start eight threads on shared counters and read the totals after joining them, where a
 * lost update would show as a wrong sum.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

class CriticalSectionTest : public testing::Test {
protected:
    void SetUp() override { InitializeCriticalSection(&m_section); }
    void TearDown() override { DeleteCriticalSection(&m_section); }

    // Probes from a new thread because the owner itself could enter again. A successful probe
    // leaves at once, so the section's state is unchanged, and the join makes the plain bool ready
    // to read.
    bool TryEnterFromOtherThread()
    {
        bool entered = false;
        std::thread([&] {
            entered = TryEnterCriticalSection(&m_section) != FALSE;
            if (entered)
                LeaveCriticalSection(&m_section);
        }).join();
        return entered;
    }

    CRITICAL_SECTION m_section;
};

TEST_F(CriticalSectionTest, RecursiveForTheOwnerClosedToOthersUntilFullyLeft)
{
    EnterCriticalSection(&m_section);
    // The owner now holds two entries, so one leave takes the count from 2 to 1 and others stay
    // shut out; the second leave opens the section.
    EXPECT_TRUE(TryEnterCriticalSection(&m_section));
    EXPECT_FALSE(TryEnterFromOtherThread());
    LeaveCriticalSection(&m_section);
    EXPECT_FALSE(TryEnterFromOtherThread());
    LeaveCriticalSection(&m_section);
    EXPECT_TRUE(TryEnterFromOtherThread());
}

TEST_F(CriticalSectionTest, LeaveByANonOwnerChangesNothing)
{
    EnterCriticalSection(&m_section);
    std::thread([&] { LeaveCriticalSection(&m_section); }).join();
    // Had the other thread's leave counted, the single entry would have dropped to 0 and this
    // probe would get in.
    EXPECT_FALSE(TryEnterFromOtherThread());
    LeaveCriticalSection(&m_section);
}

TEST_F(CriticalSectionTest, ExcludesUnderContention)
{
    constexpr int kThreads = 8, kRounds = 20000;
    long counter = 0; // not atomic: the section alone protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                EnterCriticalSection(&m_section);
                // The nested entry makes each round go through the recursive path under
                // contention: the first leave must keep ownership, the second must give it up.
                EnterCriticalSection(&m_section);
                ++counter;
                LeaveCriticalSection(&m_section);
                LeaveCriticalSection(&m_section);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 8 threads of 20000 rounds give 160000; two threads inside at once could lose increments and
    // fall short.
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(CriticalSection, InitializedWithASpinCount)
{
    CRITICAL_SECTION section;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, ResultsOfEachOperation)
{
    constexpr LONG kMax = std::numeric_limits<LONG>::max(), kMin = std::numeric_limits<LONG>::min();
    LONG volatile value = 5;
    // The steps share one value and depend on their order, each starting from the previous step's
    // `after`: 5, 6, 5, 40, 37, 9, 9, kMax, kMin, kMax. A step added or moved changes the
    // expectations of those behind it.
    struct Step {
        const char* what;
        LONG (*apply)(LONG volatile*);
        LONG result, after;
    } steps[] = {
        {"increment gives the new value", [](LONG volatile* v) { return InterlockedIncrement(v); }, 6, 6},
        {"decrement gives the new value", [](LONG volatile* v) { return InterlockedDecrement(v); }, 5, 5},
        {"exchange gives the old value", [](LONG volatile* v) { return InterlockedExchange(v, 40); }, 5, 40},
        {"add gives the old value", [](LONG volatile* v) { return InterlockedExchangeAdd(v, -3); }, 40, 37},
        {"compare-exchange on a match", [](LONG volatile* v) { return InterlockedCompareExchange(v, 9, 37); }, 37, 9},
        {"compare-exchange on a mismatch", [](LONG volatile* v) { return InterlockedCompareExchange(v, 1, 2); }, 9, 9},
        {"exchange to the largest value", [](LONG volatile* v) { return InterlockedExchange(v, kMax); }, 9, kMax},
        {"increment wraps around", [](LONG volatile* v) { return InterlockedIncrement(v); }, kMin, kMin},
        {"decrement wraps back", [](LONG volatile* v) { return InterlockedDecrement(v); }, kMax, kMax},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.apply(&value), step.result) << step.what;
        EXPECT_EQ(value, step.after) << step.what;
    }
}

TEST(Interlocked, CountsExactlyOnManyThreads)
{
    constexpr int kThreads = 8, kRounds = 50000;
    LONG volatile count = 0;
    LONG volatile sum = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                InterlockedIncrement(&count);
                InterlockedExchangeAdd(&sum, 2);
            }
            // Each thread goes up 50000 and down 25000, a net 25000, so eight leave 200000 in
            // count and 800000 in sum. kRounds must stay even, or the halving here and in the
            // check below would round differently.
            for (int i = 0; i < kRounds / 2; ++i)
                InterlockedDecrement(&count);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(count, kThreads * kRounds / 2);
    EXPECT_EQ(sum, 2 * kThreads * kRounds);
}

} // namespace
