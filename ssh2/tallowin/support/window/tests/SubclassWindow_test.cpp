/*
 * Checks how handlers stack up on one window through SubclassWindow: the order in which they see
 * messages, the limit on layers, and who keeps them alive. The fixture makes an Edit control
 * inside a popup and owns a trace string and a set of alive flags, which TraceHandler writes to,
 * so a test can read order and lifetime even after a handler is gone. Messages are sent rather
 * than posted, so the chain has run by the time SendMessageA returns and the next line can check
 * the result.
 */
#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Appends its tag to a shared trace for every WM_USER it sees; swallows WM_CHAR when told to.
class TraceHandler : public SubclassHandler {
public:
    // Both pointers must stay valid until the handler dies, because the destructor still writes
    // through alive.
    TraceHandler(std::string* trace, char tag, bool* alive, bool swallowChar = false)
        : m_trace(trace), m_tag(tag), m_alive(alive), m_swallowChar(swallowChar)
    {
        *m_alive = true;
    }
    ~TraceHandler() override { *m_alive = false; }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The tag is written before the message is passed on, so a newer layer's tag stands before
        // those of the layers beneath it.
        if (message == WM_USER)
            *m_trace += m_tag;
        // A '!' in the trace means the handler was still attached when WM_NCDESTROY arrived, which
        // the destroy test rules out by expecting an empty trace.
        if (message == WM_NCDESTROY)
            *m_trace += '!';
        // Returning without CallPrevious ends the chain here.
        if (message == WM_CHAR && m_swallowChar)
            return 0;
        return CallPrevious(window, message, wParam, lParam);
    }

private:
    std::string* m_trace;
    char m_tag;
    bool* m_alive;
    bool m_swallowChar;
};

class SubclassWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        parent = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    // Destroying the parent takes the child with it, so this also works for a test that has
    // already destroyed or replaced the control.
    void TearDown() override { DestroyWindow(parent); }

    std::string Text() const
    {
        char buffer[64];
        // The string is built from the returned count, so an empty control gives an empty string
        // without reading the uninitialised buffer.
        return std::string(buffer, static_cast<std::size_t>(GetWindowTextA(edit, buffer, sizeof buffer)));
    }

    HWND parent = nullptr;
    HWND edit = nullptr;
    std::string trace;
    bool alive[11] = {};  // one flag per handler; handlers may outlive the test body until TearDown
};

TEST_F(SubclassWindowTest, TenLayersNewestFirstAndTheEleventhFails)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(SubclassWindow(edit, RefPtr<SubclassHandler>(new TraceHandler(&trace, static_cast<char>('0' + i), &alive[i]))));
    RefPtr<SubclassHandler> eleventh(new TraceHandler(&trace, 'X', &alive[10]));
    // Cleared first, so that the code read below can only come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(SubclassWindow(edit, eleventh));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OUT_OF_STRUCTURES));
    SendMessageA(edit, WM_USER, 0, 0);
    // Tag '9' was attached last and comes first; the missing 'X' shows that the refused handler
    // was not attached.
    EXPECT_EQ(trace, "9876543210");
    SendMessageA(edit, WM_CHAR, 'k', 1);
    EXPECT_EQ(Text(), "k") << "the ten layers pass characters down to the control";
}

TEST_F(SubclassWindowTest, DestroyReleasesHandlersAndFreesTheSlots)
{
    bool& kept = alive[0];
    bool& dropped = alive[1];
    RefPtr<SubclassHandler> shared(new TraceHandler(&trace, 'a', &kept));
    ASSERT_TRUE(SubclassWindow(edit, shared));
    // The temporary RefPtr ends with this statement, which leaves the window as the only owner of
    // 'b', while the test goes on holding 'a'.
    ASSERT_TRUE(SubclassWindow(edit, RefPtr<SubclassHandler>(new TraceHandler(&trace, 'b', &dropped))));
    EXPECT_NE(GetPropA(edit, "HALVANE_SUBWND_1"), nullptr);
    DestroyWindow(edit);
    EXPECT_TRUE(kept) << "another RefPtr still holds it";
    EXPECT_FALSE(dropped);
    EXPECT_EQ(trace, "") << "no handler sees WM_NCDESTROY";

    edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SubclassWindow(edit, shared));
    EXPECT_NE(GetPropA(edit, "HALVANE_SUBWND_0"), nullptr);
    EXPECT_EQ(GetPropA(edit, "HALVANE_SUBWND_1"), nullptr);
}

TEST_F(SubclassWindowTest, ASwallowedCharHidesItFromLowerLayersAndTheControl)
{
    ASSERT_TRUE(SubclassWindow(edit, RefPtr<SubclassHandler>(new TraceHandler(&trace, 'l', &alive[0]))));
    // Attached last, so it gets the character before 'l' does.
    ASSERT_TRUE(SubclassWindow(edit, RefPtr<SubclassHandler>(new TraceHandler(&trace, 'u', &alive[1], true))));
    SendMessageA(edit, WM_CHAR, 'q', 1);
    EXPECT_EQ(Text(), "");
    SendMessageA(edit, WM_KEYDOWN, VK_HOME, 1);
    SendMessageA(edit, WM_USER, 0, 0);
    EXPECT_EQ(trace, "ul");
}

TEST_F(SubclassWindowTest, AFailedSubclassLeavesTheHandlerCountAsItWas)
{
    {
        RefPtr<SubclassHandler> handler(new TraceHandler(&trace, 'h', &alive[0]));
        SetLastError(0);
        EXPECT_FALSE(SubclassWindow(reinterpret_cast<HWND>(12), handler));
        EXPECT_NE(GetLastError(), 0u);
    }
    EXPECT_FALSE(alive[0]) << "the only reference was the caller's";
}

// A handler whose window goes away while it handles a message.
class SelfDestroying : public SubclassHandler {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER) {
            // The test passed in a temporary RefPtr, so the window held the only lasting
            // reference. Reading m_marker after this call needs the handler to be kept alive until
            // WindowProc returns.
            DestroyWindow(window);
            return m_marker;
        }
        return CallPrevious(window, message, wParam, lParam);
    }

private:
    LRESULT m_marker = 77;
};

TEST_F(SubclassWindowTest, AHandlerOutlivesTheMessageThatDestroysItsWindow)
{
    ASSERT_TRUE(SubclassWindow(edit, RefPtr<SubclassHandler>(new SelfDestroying)));
    EXPECT_EQ(SendMessageA(edit, WM_USER, 0, 0), 77);
    EXPECT_FALSE(IsWindow(edit));
}

} // namespace
