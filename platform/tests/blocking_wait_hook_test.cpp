// The hook a wait runs before it blocks: once per blocking wait, never for a wait that is satisfied
// at once or has no time to wait.
#include <windows.h>

#include "../src/kernel/waitable.h"
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_hookRuns{0};
void CountRun() { ++g_hookRuns; }

class BlockingWaitHook : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = platform::SetBlockingWaitHook(CountRun);
        g_hookRuns = 0;
    }
    void TearDown() override { platform::SetBlockingWaitHook(m_previous); }

    platform::BlockingWaitHook m_previous = nullptr;
};

struct HookCase {
    const char* name;
    bool signalled;
    DWORD milliseconds;
    DWORD result;
    int runs;
};

const HookCase kHookCases[] = {
    {"signalled_infinite", true, INFINITE, WAIT_OBJECT_0, 0}, // satisfied at once: never blocks
    {"unsignalled_poll", false, 0, WAIT_TIMEOUT, 0},          // a zero time-out only looks
    {"unsignalled_timeout", false, 30, WAIT_TIMEOUT, 1},      // blocks once, whatever the wake-ups
};

class BlockingWaitHookCase : public BlockingWaitHook, public testing::WithParamInterface<HookCase> {};

TEST_P(BlockingWaitHookCase, RunsOnlyWhenTheWaitBlocks)
{
    HANDLE event = NewEvent(true, GetParam().signalled);
    EXPECT_EQ(WaitForSingleObject(event, GetParam().milliseconds), GetParam().result);
    EXPECT_EQ(g_hookRuns.load(), GetParam().runs);
    CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Waits, BlockingWaitHookCase, testing::ValuesIn(kHookCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockingWaitHook, SetReturnsTheHookItReplaces)
{
    EXPECT_EQ(platform::SetBlockingWaitHook(nullptr), &CountRun);
    HANDLE event = NewEvent(true, false);
    EXPECT_EQ(WaitForSingleObject(event, 10), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(g_hookRuns.load(), 0);
    CloseHandle(event);
}

} // namespace
