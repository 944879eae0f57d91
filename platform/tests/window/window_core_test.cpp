// Windows, procedure chains, data and the queue, driven by messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// The string is built from the returned length, so the buffer needs no clearing: a length of 0
// gives an empty string. Text beyond 255 characters is cut.
std::string CoreTextOf(HWND window)
{
    char buffer[256];
    const int length = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Owns a dialog-class window for one test. The class matters: its extra bytes provide the
// DWLP_USER slot used below. Destroying the window also destroys its children, so tests do not
// destroy their edits.
struct Top {
    HWND window = CreateWindowExA(0, "#32770", "top", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ~Top() { DestroyWindow(window); }
};

// The edit's own procedure, saved when SwallowChars takes its place. It is global because a window
// procedure gets no context of its own, and it must be set before messages are pumped.
WNDPROC g_coreEditProcedure = nullptr;
std::vector<UINT> g_seen;

// Records every message first, then drops the character x by returning without calling the saved
// procedure. All others go down the chain, without which the edit would do nothing.
LRESULT CALLBACK SwallowChars(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    if (message == WM_CHAR && wParam == 'x')
        return 0;
    return CallWindowProcA(g_coreEditProcedure, window, message, wParam, lParam);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Turns a key press into a WM_CHAR that is posted to the queue, so this same loop picks it
        // up on a later pass.
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

TEST(WindowCore, EditTextAndSelectionByMessages)
{
    Top top;
    HWND edit = CreateWindowExA(0, "Edit", "start", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top.window,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(CoreTextOf(edit), "start");
    EXPECT_EQ(GetDlgItem(top.window, 7), edit);
    EXPECT_EQ(GetDlgCtrlID(edit), 7);
    // Selects "ta" in "start"; the end position is exclusive.
    SendMessageA(edit, EM_SETSEL, 1, 3);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    // Typing replaces the selection: "s" + "Z" + "rt". Backspace then removes the Z before the
    // caret, and Delete the r after it, which leaves "st".
    SendMessageA(edit, WM_CHAR, 'Z', 1);
    EXPECT_EQ(CoreTextOf(edit), "sZrt");
    // VK_BACK has the same value, 8, as the backspace character, so it can be sent as a character.
    // Delete has no character and needs WM_KEYDOWN.
    SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(CoreTextOf(edit), "srt");
    SendMessageA(edit, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(CoreTextOf(edit), "st");
    EXPECT_EQ(GetWindowTextLengthA(edit), 2);
}

TEST(WindowCore, SwallowedCharNeverReachesTheWidget)
{
    Top top;
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 100, 20, top.window, nullptr, nullptr, nullptr);
    // The call returns the procedure it replaces, which SwallowChars needs to pass messages on.
    g_coreEditProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SwallowChars)));
    ASSERT_NE(g_coreEditProcedure, nullptr);
    g_seen.clear();
    // Keys typed on the widget itself go through the queue and the chain.
    for (WPARAM key : {WPARAM{'A'}, WPARAM{'X'}, WPARAM{'B'}})
        PostMessageA(edit, WM_KEYDOWN, key, 1);
    Pump();
    // The keys arrive without Shift, so they become lower-case a, x and b, and the x is the one
    // dropped.
    EXPECT_EQ(CoreTextOf(edit), "ab");
    // Three, not two: the dropped character was still seen by the replacing procedure.
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), UINT{WM_CHAR}), 3);
}

TEST(WindowCore, PropertiesLongsAndWindowBytes)
{
    Top top;
    int cell = 0;
    EXPECT_TRUE(SetPropA(top.window, "name", &cell));
    EXPECT_EQ(GetPropA(top.window, "name"), &cell);
    EXPECT_EQ(RemovePropA(top.window, "name"), &cell);
    EXPECT_EQ(GetPropA(top.window, "name"), nullptr);

    // Needs more than 32 bits, so a slot that kept only 32 would return a different value.
    const LONG_PTR wide = static_cast<LONG_PTR>(0x123456789ABCll);
    SetWindowLongPtrA(top.window, GWLP_USERDATA, wide);
    EXPECT_EQ(GetWindowLongPtrA(top.window, GWLP_USERDATA), wide);
    SetWindowLongPtrA(top.window, DWLP_USER, wide);
    EXPECT_EQ(GetWindowLongPtrA(top.window, DWLP_USER), wide);
    SetLastError(0);
    // The first offset behind the dialog class's extra bytes. As 0 is also a valid stored value,
    // only the last error, cleared just before, tells a failure.
    EXPECT_EQ(GetWindowLongPtrA(top.window, DLGWINDOWEXTRA), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // Styles are 32-bit values; WS_POPUP is the sign bit of a LONG.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(top.window, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    // The return value is the style before the change; the next line reads the new one.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(top.window, GWL_STYLE, WS_POPUP | WS_THICKFRAME)) & WS_POPUP, WS_POPUP);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(top.window, GWL_STYLE)) & WS_THICKFRAME, WS_THICKFRAME);
    // The 32-bit form cannot carry a procedure.
    EXPECT_EQ(SetWindowLongA(top.window, GWL_WNDPROC, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

TEST(WindowCore, FailuresLeaveALastError)
{
    // The calls are lambdas without captures, so they fit a plain function pointer. Each one
    // returns true when the call under test failed as expected.
    struct Case {
        const char* what;
        bool (*call)();
        DWORD error;
    };
    const Case cases[] = {
        {"unknown class", [] { return CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) == nullptr; },
         ERROR_CANNOT_FIND_WND_CLASS},
        {"child without parent", [] { return CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) == nullptr; },
         ERROR_INVALID_PARAMETER},
        {"stale handle", [] { return SendMessageA(reinterpret_cast<HWND>(8), WM_NULL, 0, 0) == 0; }, ERROR_INVALID_WINDOW_HANDLE},
        {"clipboard not open", [] { return GetClipboardData(CF_TEXT) == nullptr; }, ERROR_CLIPBOARD_NOT_OPEN},
        {"unsupported hook", [] { return SetWindowsHookExA(2, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0) == nullptr; },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a code left by an earlier one cannot satisfy the check. Two of
        // the cases expect the same code.
        SetLastError(0);
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

std::vector<UINT> g_lifeCycle;

// Keeps only the three messages that mark creation and destruction. The rest must reach
// DefWindowProcA, whose answer to WM_NCCREATE lets the creation go on.
LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY)
        g_lifeCycle.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowCore, RegisteredClassLifeCycleAndTimersQueue)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Recorder;
    windowClass.lpszClassName = "RecorderClass";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // The name is taken now, so a second registration returns 0 and leaves the first in force.
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    g_lifeCycle.clear();
    // Written in lower case on purpose: class names are matched without regard to case.
    HWND window = CreateWindowExA(0, "recorderclass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Left in the queue when the window is destroyed; the last check of this test expects it to be
    // gone.
    PostMessageA(window, WM_USER + 5, 0, 0);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(g_lifeCycle, (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "messages of a destroyed window are dropped";
}

TEST(WindowCore, GetMessageHookSeesEveryRemoval)
{
    // Static, so the lambda can use it without a capture, which a hook procedure could not have.
    // It is reset in case the test runs more than once in a process.
    static int seen = 0;
    seen = 0;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, [](int, WPARAM, LPARAM) -> LRESULT { return ++seen, 0; }, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    Top top;
    PostMessageA(top.window, WM_USER, 0, 0);
    PostMessageA(top.window, WM_USER + 1, 0, 0);
    MSG message;
    // Looking at a message without removing it must not count, so the counter is still 0
    // afterwards.
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(seen, 0);
    // Takes the message posted first; the peek below removes the second, which makes two removals.
    EXPECT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(seen, 2);
    // Without this the hook would stay in place for later tests that pump messages.
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

TEST(WindowCore, ClipboardTextRoundTrip)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Six bytes are the five letters and the terminator, which CF_TEXT needs to mark its end.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(memory), "hello", 6);
    GlobalUnlock(memory);
    // On success the memory belongs to the clipboard, so the test must not free it.
    EXPECT_NE(SetClipboardData(CF_TEXT, memory), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    HANDLE read = GetClipboardData(CF_TEXT);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(read)), "hello");
    // The handle read is the clipboard's as well: it is locked and unlocked here, but never freed.
    GlobalUnlock(read);
    EXPECT_TRUE(CloseClipboard());
}

} // namespace
