// Control events: signals and generated events reach the handlers on the dispatch thread.
#include <windows.h>

#include "../src/console/control_events.h"
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<DWORD> g_event{0xFFFF};
std::atomic<DWORD> g_thread{0};
HANDLE g_seen = nullptr;

BOOL WINAPI Record(DWORD type)
{
    g_event = type;
    g_thread = GetCurrentThreadId();
    SetEvent(g_seen);
    return TRUE;
}

BOOL WINAPI Decline(DWORD) { return FALSE; }
BOOL WINAPI Unregistered(DWORD) { return FALSE; }

class ControlHandler : public testing::Test {
protected:
    void SetUp() override
    {
        g_seen = NewEvent(false, false);
        ASSERT_TRUE(SetConsoleCtrlHandler(Record, TRUE));
        ASSERT_TRUE(SetConsoleCtrlHandler(Decline, TRUE)); // asked first, passes the event on
    }
    void TearDown() override
    {
        SetConsoleCtrlHandler(Decline, FALSE);
        SetConsoleCtrlHandler(Record, FALSE);
        CloseHandle(g_seen);
    }
};

struct SignalCase {
    const char* name;
    int signalNumber;
    DWORD event;
};

const SignalCase kSignalCases[] = {
    {"interrupt", SIGINT, CTRL_C_EVENT},
    {"quit_is_break", SIGQUIT, CTRL_BREAK_EVENT},
    {"hangup_is_close", SIGHUP, CTRL_CLOSE_EVENT},
    {"terminate_is_shutdown", SIGTERM, CTRL_SHUTDOWN_EVENT},
};

class ControlSignal : public ControlHandler, public testing::WithParamInterface<SignalCase> {};

TEST_P(ControlSignal, ReachesTheHandlerOnTheDispatchThread)
{
    g_event = 0xFFFF;
    ASSERT_EQ(kill(getpid(), GetParam().signalNumber), 0);
    ASSERT_EQ(WaitForSingleObject(g_seen, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_event.load(), GetParam().event);
    EXPECT_NE(g_thread.load(), GetCurrentThreadId());
    EXPECT_EQ(g_thread.load(), platform::console::ControlEventThreadId());
}

INSTANTIATE_TEST_SUITE_P(Signals, ControlSignal, testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlHandler, GeneratedBreakAndRemovalChecks)
{
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
    ASSERT_EQ(WaitForSingleObject(g_seen, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_event.load(), DWORD(CTRL_BREAK_EVENT));
    EXPECT_FALSE(GenerateConsoleCtrlEvent(CTRL_CLOSE_EVENT, 0));
    EXPECT_FALSE(SetConsoleCtrlHandler(Unregistered, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace
