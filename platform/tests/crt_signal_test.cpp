// The run time's signal over the control events: which handler each event reaches, on which thread,
// and the reset to the default before a handler runs.
#include <process.h>
#include <windows.h>

#include "../src/console/control_events.h"
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr int kNone = -1;

std::atomic<int> g_signal{kNone};
std::atomic<int> g_fallbackEvent{kNone};
std::atomic<DWORD> g_signalThread{0};
HANDLE g_signalSeen = nullptr;

void OnCrtSignal(int signalNumber)
{
    g_signal = signalNumber;
    g_signalThread = GetCurrentThreadId();
    SetEvent(g_signalSeen);
}

// The handler registered before the run time's: it gets what the run time passes on.
BOOL WINAPI Fallback(DWORD event)
{
    g_fallbackEvent = int(event);
    SetEvent(g_signalSeen);
    return TRUE;
}

class CrtSignal : public testing::Test {
protected:
    // Once for the process: the fallback stays older than the run time's handler, which the first
    // call of signal adds.
    static void SetUpTestSuite()
    {
        static const bool installed = SetConsoleCtrlHandler(Fallback, TRUE) && signal(SIGINT, SIG_DFL) != SIG_ERR;
        ASSERT_TRUE(installed);
    }
    void SetUp() override
    {
        g_signalSeen = NewEvent(false, false);
        g_signal = kNone;
        g_fallbackEvent = kNone;
    }
    void TearDown() override
    {
        for (CrtSignalNumber number : {SIGINT, SIGBREAK, SIGABRT, SIGTERM})
            signal(number, SIG_DFL);
        CloseHandle(g_signalSeen);
    }
};

struct EventCase {
    const char* name;
    DWORD event;
    CrtSignalNumber installedFor;
    CrtSignalHandler handler;
    int signalSeen;   // the number the handler got, or kNone
    int fallbackSeen; // the event passed on, or kNone
};

const EventCase kEventCases[] = {
    {"ctrl_c_is_interrupt", CTRL_C_EVENT, SIGINT, OnCrtSignal, SIGINT, kNone},
    {"ctrl_break_is_break", CTRL_BREAK_EVENT, SIGBREAK, OnCrtSignal, SIGBREAK, kNone},
    {"close_is_break", CTRL_CLOSE_EVENT, SIGBREAK, OnCrtSignal, SIGBREAK, kNone},
    {"shutdown_is_terminate", CTRL_SHUTDOWN_EVENT, SIGTERM, OnCrtSignal, SIGTERM, kNone},
    {"break_handler_leaves_shutdown", CTRL_SHUTDOWN_EVENT, SIGBREAK, OnCrtSignal, kNone, CTRL_SHUTDOWN_EVENT},
    {"default_passes_on", CTRL_C_EVENT, SIGINT, SIG_DFL, kNone, CTRL_C_EVENT},
    {"break_handler_leaves_ctrl_c", CTRL_C_EVENT, SIGBREAK, OnCrtSignal, kNone, CTRL_C_EVENT},
    {"ignored_is_handled", CTRL_BREAK_EVENT, SIGBREAK, SIG_IGN, kNone, kNone},
};

class CrtSignalEvent : public CrtSignal, public testing::WithParamInterface<EventCase> {};

TEST_P(CrtSignalEvent, ReachesItsHandlerOnTheControlThread)
{
    const EventCase& c = GetParam();
    ASSERT_EQ(signal(c.installedFor, c.handler), SIG_DFL);
    platform::console::RaiseControlEvent(c.event);
    const bool anyone = c.signalSeen != kNone || c.fallbackSeen != kNone;
    ASSERT_EQ(WaitForSingleObject(g_signalSeen, anyone ? kEventWaitMs : 300), anyone ? WAIT_OBJECT_0 : DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(g_signal.load(), c.signalSeen);
    EXPECT_EQ(g_fallbackEvent.load(), c.fallbackSeen);
    if (c.signalSeen != kNone) {
        EXPECT_EQ(g_signalThread.load(), platform::console::ControlEventThreadId());
    }
    // A delivered handler is back at the default; an ignored signal stays ignored.
    const bool delivered = c.signalSeen != kNone;
    EXPECT_EQ(signal(c.installedFor, SIG_DFL), delivered ? SIG_DFL : c.handler);
}

INSTANTIATE_TEST_SUITE_P(Events, CrtSignalEvent, testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrtSignal, NumbersAbortAndTerminateAndUnknownSignals)
{
    EXPECT_EQ(int(SIGINT), 2);
    EXPECT_EQ(int(SIGTERM), 15);
    EXPECT_EQ(int(SIGBREAK), 21);
    EXPECT_EQ(int(SIGABRT), 22);
    // Abort and terminate handlers are kept and given back; Ctrl+Break reaches neither.
    EXPECT_EQ(signal(SIGABRT, OnCrtSignal), SIG_DFL);
    EXPECT_EQ(signal(SIGTERM, OnCrtSignal), SIG_DFL);
    platform::console::RaiseControlEvent(CTRL_BREAK_EVENT);
    ASSERT_EQ(WaitForSingleObject(g_signalSeen, kEventWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(g_signal.load(), kNone);
    EXPECT_EQ(g_fallbackEvent.load(), int(CTRL_BREAK_EVENT));
    EXPECT_EQ(signal(SIGABRT, SIG_DFL), OnCrtSignal);
    EXPECT_EQ(signal(SIGTERM, SIG_DFL), OnCrtSignal);
    errno = 0;
    EXPECT_EQ(signal(CrtSignalNumber(99), OnCrtSignal), SIG_ERR);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
