// Control events: signals and generated events reach the handlers on the dispatch thread.
#include <windows.h>

#include "../src/console/console_state.h"
#include "../src/console/control_events.h"
#include "../src/console/input_reader.h"
#include "../src/console/key_decoder.h"
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

// Written on the thread that runs the handlers and read on the test thread, hence atomic. 0xFFFF
// stands for no event received.
std::atomic<DWORD> g_event{0xFFFF};
std::atomic<DWORD> g_thread{0};
HANDLE g_seen = nullptr;

BOOL WINAPI Record(DWORD type)
{
    g_event = type;
    g_thread = GetCurrentThreadId();
    // Signalled last, so a test that wakes from its wait finds both values already stored.
    SetEvent(g_seen);
    return TRUE;
}

// Returning FALSE hands the event to the next handler, so a test that sees Record run has also
// seen the chain continue past this one.
BOOL WINAPI Decline(DWORD) { return FALSE; }
BOOL WINAPI Unregistered(DWORD) { return FALSE; }

class ControlHandler : public testing::Test {
protected:
    void SetUp() override
    {
        // The event must exist before Record is registered, because Record signals it; TearDown
        // keeps the reverse order and closes it after both handlers are removed.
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
    // Cleared first, so a value left by an earlier case cannot pass for this one.
    g_event = 0xFFFF;
    ASSERT_EQ(kill(getpid(), GetParam().signalNumber), 0);
    ASSERT_EQ(WaitForSingleObject(g_seen, kEventWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(g_event.load(), GetParam().event);
    EXPECT_NE(g_thread.load(), GetCurrentThreadId());
    EXPECT_EQ(g_thread.load(), platform::console::ControlEventThreadId());
}

INSTANTIATE_TEST_SUITE_P(Signals, ControlSignal, testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlHandler, GeneratedBreakAndRemovalChecks)
{
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0));
    ASSERT_EQ(WaitForSingleObject(g_seen, kEventWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(g_event.load(), DWORD(CTRL_BREAK_EVENT));
    // Only Ctrl+C and Ctrl+Break can be generated by a program; a close event is refused.
    EXPECT_FALSE(GenerateConsoleCtrlEvent(CTRL_CLOSE_EVENT, 0));
    // Removing a handler that was never added fails, and the error is read at once, before another
    // call can replace it.
    EXPECT_FALSE(SetConsoleCtrlHandler(Unregistered, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

struct ControlKeyCase {
    const char* name;
    DWORD inputMode;
    const char* bytes;
    DWORD event;    // the event raised, or 0xFFFF for none
    DWORD recorded; // key records queued (down and up)
};

const ControlKeyCase kControlKeyCases[] = {
    {"ctrl_c_processed", ENABLE_PROCESSED_INPUT, "\x03", CTRL_C_EVENT, 0},
    {"ctrl_c_unprocessed_is_a_key", ENABLE_WINDOW_INPUT, "\x03", 0xFFFF, 2},
    {"ctrl_break_processed", ENABLE_PROCESSED_INPUT, "\x1c", CTRL_BREAK_EVENT, 0},
    {"ctrl_break_unprocessed_still_an_event", ENABLE_WINDOW_INPUT, "\x1c", CTRL_BREAK_EVENT, 0},
};

class ControlKey : public ControlHandler, public testing::WithParamInterface<ControlKeyCase> {
protected:
    void SetUp() override
    {
        // The handlers are in place before keys are fed, and TearDown removes them after the input
        // mode is restored.
        ControlHandler::SetUp();
        m_input = platform::console::NewInputHandle();
        ASSERT_TRUE(GetConsoleMode(m_input, &m_mode));
        // Starts the queue empty, so the count at the end of the test is made up of this case's
        // records alone.
        FlushConsoleInputBuffer(m_input);
    }
    void TearDown() override
    {
        FlushConsoleInputBuffer(m_input);
        SetConsoleMode(m_input, m_mode);
        CloseHandle(m_input);
        ControlHandler::TearDown();
    }

    HANDLE m_input = nullptr;
    DWORD m_mode = 0;
};

TEST_P(ControlKey, IsAnEventOrAKeyRecordByTheInputMode)
{
    const ControlKeyCase& c = GetParam();
    ASSERT_TRUE(SetConsoleMode(m_input, c.inputMode));
    g_event = 0xFFFF;
    platform::console::KeyDecoder decoder;
    // The decoder knows nothing of the input mode: it turns 0x03 into key records for C with Ctrl.
    // The choice between an event and queued keys is made after Feed.
    platform::console::QueueKeys(decoder.Feed(c.bytes));
    const bool raised = c.event != 0xFFFF;
    // When no event is due the timeout is the expected result, so that wait is kept to 200 ms
    // instead of the full limit.
    EXPECT_EQ(WaitForSingleObject(g_seen, raised ? kEventWaitMs : 200), raised ? WAIT_OBJECT_0 : DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(g_event.load(), c.event);
    DWORD queued = 0;
    ASSERT_TRUE(GetNumberOfConsoleInputEvents(m_input, &queued));
    EXPECT_EQ(queued, c.recorded);
}

INSTANTIATE_TEST_SUITE_P(Keys, ControlKey, testing::ValuesIn(kControlKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
