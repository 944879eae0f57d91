#include "ssh2/tallowin/pages/MessageHooks.h"

#include "ssh2/tallowin/pages/WindowErrors.h"

#include <algorithm>
#include <iterator>

namespace {

thread_local HHOOK t_acceleratorHookHandle = nullptr;
thread_local HHOOK t_dialogMessageHookHandle = nullptr;
thread_local HACCEL t_acceleratorTable = nullptr;
thread_local HWND t_acceleratorTarget = nullptr;
thread_local std::vector<HWND>* t_modelessDialogList = nullptr;

// Alt with a character code (not a virtual key), both cases.
ACCEL AltKey(char key, WORD command)
{
    return ACCEL{FALT, static_cast<WORD>(static_cast<unsigned char>(key)), command};
}

bool IsKeyboardMessage(UINT message)
{
    return message >= WM_KEYDOWN && message <= 0x109;
}

} // namespace

void InstallMainWindowHooks(HWND mainWindow, std::vector<HWND>* modelessWindows)
{
    t_acceleratorTarget = mainWindow;
    t_dialogMessageHookHandle = SetWindowsHookExA(WH_GETMESSAGE, DialogMessageHookProc, nullptr, GetCurrentThreadId());
    if (!t_dialogMessageHookHandle)
        RaiseWindowError("Error setting window hook.", "SetWindowsHookEx");
    t_acceleratorHookHandle = SetWindowsHookExA(WH_MSGFILTER, AcceleratorHookProc, nullptr, GetCurrentThreadId());
    if (!t_acceleratorHookHandle)
        RaiseWindowError("Error setting window hook.", "SetWindowsHookEx");
    ACCEL table[] = {AltKey('Q', 1), AltKey('q', 1), AltKey('C', 0), AltKey('c', 0), AltKey('E', 4),
                     AltKey('e', 4), AltKey('R', 3), AltKey('r', 3), AltKey('A', 2), AltKey('a', 2)};
    t_acceleratorTable = CreateAcceleratorTableA(table, static_cast<int>(std::size(table)));
    if (!t_acceleratorTable)
        RaiseWindowError("Error creating accelerator table.", "CreateAcceleratorTable");
    t_modelessDialogList = modelessWindows;
}

void RemoveMainWindowHooks()
{
    if (t_acceleratorHookHandle)
        UnhookWindowsHookEx(t_acceleratorHookHandle);
    if (t_dialogMessageHookHandle)
        UnhookWindowsHookEx(t_dialogMessageHookHandle);
    if (t_acceleratorTable)
        DestroyAcceleratorTable(t_acceleratorTable);
    t_acceleratorHookHandle = t_dialogMessageHookHandle = nullptr;
    t_acceleratorTable = nullptr;
    t_acceleratorTarget = nullptr;
    t_modelessDialogList = nullptr;
}

HWND AcceleratorTarget()
{
    return t_acceleratorTarget;
}

std::vector<HWND>* ModelessDialogList()
{
    return t_modelessDialogList;
}

LRESULT CALLBACK AcceleratorHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && message && IsKeyboardMessage(message->message) && t_acceleratorTarget &&
        t_acceleratorTable && TranslateAcceleratorA(t_acceleratorTarget, t_acceleratorTable, message))
        return 1;
    return CallNextHookEx(t_acceleratorHookHandle, code, wParam, lParam);
}

LRESULT CALLBACK DialogMessageHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && message && IsKeyboardMessage(message->message) && t_modelessDialogList) {
        const std::vector<HWND> windows = *t_modelessDialogList;
        for (HWND window : windows) {
            if (IsDialogMessageA(window, message)) {
                message->message = WM_NULL;
                message->wParam = 0;
                message->lParam = 0;
            }
        }
    }
    return CallNextHookEx(t_dialogMessageHookHandle, code, wParam, lParam);
}
