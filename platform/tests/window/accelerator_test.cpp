// Accelerator tables, alone and inside a modal dialog's loop, where a message-filter hook translates them
// before the dialog's keyboard handling sees the key.
#include "window_test_support.h"

#include <window_layer.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Bit 29 of a key message's lParam, the context code, is set while Alt is held.
constexpr LPARAM kAlt = LPARAM{1} << 29;

// Alt+Q and Alt+q as characters, Ctrl+F5 as a virtual key.
std::vector<ACCEL> MainTable()
{
    // Entries without FVIRTKEY match characters, so case counts and Q needs two entries. Command 0
    // on 'c' checks that a match is told by the return value, not by a nonzero command.
    return {{FALT, 'Q', 1}, {FALT, 'q', 1}, {FALT, 'c', 0}, {FVIRTKEY | FCONTROL, 0x74, 9}};
}

TEST(Accelerators, TranslateMatchesCharactersAndVirtualKeys)
{
    window_test::Recorder target;
    std::vector<ACCEL> entries = MainTable();
    HACCEL table = CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
    ASSERT_NE(table, nullptr);
    struct Case {
        UINT message;
        WPARAM key;
        LPARAM data;
        int command;  // -1: no match
    };
    // WM_SYSKEYDOWN with 'Q' carries a virtual key, so the character entry for Alt+Q must not take
    // it; WM_CHAR 'q' lacks Alt and fails too.
    const Case cases[] = {
        {WM_SYSCHAR, 'q', kAlt | 1, 1},  {WM_SYSCHAR, 'Q', kAlt | 1, 1}, {WM_SYSCHAR, 'c', kAlt | 1, 0},
        {WM_CHAR, 'q', 1, -1},           {WM_SYSCHAR, 'x', kAlt | 1, -1}, {WM_SYSKEYDOWN, 'Q', kAlt | 1, -1},
        {WM_KEYDOWN, 0x74, 1, -1},  // Ctrl is not held
    };
    for (const Case& c : cases) {
        target.notices.clear();
        MSG message{target.window, c.message, c.key, c.data, 0, {}};
        EXPECT_EQ(TranslateAcceleratorA(target.window, table, &message), c.command >= 0 ? 1 : 0) << c.key;
        if (c.command < 0) {
            EXPECT_TRUE(target.notices.empty());
            continue;
        }
        ASSERT_EQ(target.notices.size(), 1u);
        EXPECT_EQ(target.notices[0].message, static_cast<UINT>(WM_COMMAND));
        // The high word 1 marks a command from an accelerator, and lParam is 0 as no control sent
        // it: command 1 arrives as 0x10001.
        EXPECT_EQ(target.notices[0].wParam, MAKEWPARAM(c.command, 1));
        EXPECT_EQ(target.notices[0].lParam, 0);
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // A destroyed table's handle must fail cleanly: nothing is translated, the last error is set,
    // and a second destroy returns FALSE.
    MSG message{target.window, WM_SYSCHAR, 'q', kAlt, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(target.window, table, &message), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    ACCEL bad{0x80, 'a', 1};
    EXPECT_EQ(CreateAcceleratorTableA(&bad, 1), nullptr);
    EXPECT_EQ(CreateAcceleratorTableA(entries.data(), 0), nullptr);
}

// A dialog with one edit (id 100), in template bytes.
std::vector<WORD> EditDialog()
{
    std::vector<WORD> words;
    auto put32 = [&](DWORD value) {
        words.push_back(static_cast<WORD>(value & 0xFFFF));
        words.push_back(static_cast<WORD>(value >> 16));
    };
    put32(WS_POPUP | WS_CAPTION);
    put32(0);
    words.insert(words.end(), {1, 0, 0, 100, 40, 0, 0, 0});  // one item, position and size, no menu, class, title
    if (words.size() % 2)
        words.push_back(0);
    put32(WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    put32(0);
    // Position, size and id, then 0xFFFF with 0x0081, the predefined Edit class, and last an empty
    // title and no creation data.
    words.insert(words.end(), {5, 5, 80, 12, 100, 0xFFFF, 0x0081, 0, 0});
    return words;
}

struct LoopRecord {
    HACCEL table = nullptr;
    HWND dialog = nullptr;
    HHOOK hook = nullptr;
    WNDPROC editProcedure = nullptr;
    std::function<void(HWND edit)> start;  // the input, given when the dialog starts
    std::vector<std::string> events;
};
// The callbacks reach the running record through this pointer; it refers to a local of
// RunAccelerated and is valid only during that call.
LoopRecord* g_loop = nullptr;

std::string Event(const char* who, UINT message, WPARAM wParam)
{
    const char* name = message == WM_SYSCHAR      ? "SYSCHAR"
                       : message == WM_CHAR       ? "CHAR"
                       : message == WM_KEYDOWN    ? "KEYDOWN"
                       : message == WM_SYSKEYDOWN ? "SYSKEYDOWN"
                                                  : "other";
    return std::string(who) + " " + name + " " + std::to_string(wParam);
}

// Runs for each message the dialog's loop retrieves. Returning 1 marks the message as handled, so
// neither the dialog's keyboard handling nor the edit gets it. TranslateAcceleratorA sends
// WM_COMMAND before it returns, so the command is recorded right after the hook's own event.
LRESULT CALLBACK AcceleratorHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && message->message >= WM_KEYDOWN && message->message <= 0x109) {
        g_loop->events.push_back(Event("hook", message->message, message->wParam));
        if (TranslateAcceleratorA(g_loop->dialog, g_loop->table, message))
            return 1;
    }
    return CallNextHookEx(g_loop->hook, code, wParam, lParam);
}

LRESULT CALLBACK EditWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR || message == WM_SYSCHAR)
        g_loop->events.push_back(Event("edit", message, wParam));
    return CallWindowProcA(g_loop->editProcedure, window, message, wParam, lParam);
}

INT_PTR CALLBACK AcceleratedDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        g_loop->dialog = dialog;
        HWND edit = GetDlgItem(dialog, 100);
        // The old procedure is stored before SetFocus, because the focus messages already pass
        // through EditWatch, which calls it.
        g_loop->editProcedure =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditWatch)));
        SetFocus(edit);
        g_loop->start(edit);
        // FALSE keeps the focus set above; TRUE would let the dialog choose the control.
        return FALSE;
    }
    if (message == WM_COMMAND && lParam == 0) {  // commands, not the edit's notifications
        g_loop->events.push_back("command " + std::to_string(LOWORD(wParam)) + " from " + std::to_string(HIWORD(wParam)));
        if (LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, 5);
        return TRUE;
    }
    return FALSE;
}

// Runs the dialog with the accelerator hook; the start's input ends with Escape, which ends it.
std::vector<std::string> RunAccelerated(std::function<void(HWND edit)> start)
{
    LoopRecord record;
    record.start = std::move(start);
    g_loop = &record;
    std::vector<ACCEL> entries = MainTable();
    record.table = CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
    // The hook is limited to this thread, whose modal loop calls it with MSGF_DIALOGBOX.
    record.hook = SetWindowsHookExA(WH_MSGFILTER, AcceleratorHook, nullptr, GetCurrentThreadId());
    EXPECT_NE(record.hook, nullptr);
    const std::vector<WORD> bytes = EditDialog();
    // Blocks until EndDialog; the result 5 shows that the dialog ended through IDCANCEL.
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                      AcceleratedDialog, 0),
              5);
    // The hook goes first, as it uses both the table and g_loop.
    UnhookWindowsHookEx(record.hook);
    DestroyAcceleratorTable(record.table);
    g_loop = nullptr;
    return record.events;
}

TEST(Accelerators, ModalLoopTranslatesInTheMessageFilterHook)
{
    const std::vector<std::string> events = RunAccelerated([](HWND edit) {
        PostMessageA(edit, WM_SYSCHAR, 'q', kAlt | 1);
        PostMessageA(edit, WM_CHAR, 'x', 1);
        PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    });
    // 'q' (113) becomes command 1 and never reaches the edit; 'x' (120) matches no entry and does.
    // Escape (27) is left to the dialog, which turns it into IDCANCEL (2) with a high word of 0,
    // not an accelerator's 1.
    EXPECT_EQ(events, (std::vector<std::string>{"hook SYSCHAR 113", "command 1 from 1", "hook CHAR 120",
                                                "edit CHAR 120", "hook KEYDOWN 27", "command 2 from 0"}));
}

TEST(Accelerators, AltKeysOfTheKeyboardBecomeSystemCharacters)
{
    const std::vector<std::string> events = RunAccelerated([](HWND edit) {
        // Keys of the keyboard come after the posted messages: Escape is a key here too.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier, "q");
        QApplication::sendEvent(platform::WidgetOfWindow(edit), &press);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QApplication::sendEvent(platform::WidgetOfWindow(edit), &escape);
    });
    // One Alt+Q press gives two messages: the key down (81) matches no entry, and the character
    // made from it (113) is translated.
    EXPECT_EQ(events, (std::vector<std::string>{"hook SYSKEYDOWN 81", "hook SYSCHAR 113", "command 1 from 1",
                                                "hook KEYDOWN 27", "command 2 from 0"}));
}

} // namespace
