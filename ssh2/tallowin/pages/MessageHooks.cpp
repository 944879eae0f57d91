/*
 * Catches the keyboard messages of one thread in two hooks and offers them to an accelerator table
 * or to a list of dialog windows. Installing fills thread-local values that the hook procedures
 * read, so installing and removing must happen on the thread whose messages are meant. Removal
 * tests each handle, so it can also clear up after an installation that raised halfway. A message
 * is passed on to the next hook unless an accelerator was translated.
 */
#include "ssh2/tallowin/pages/MessageHooks.h"

#include "ssh2/tallowin/pages/WindowErrors.h"

#include <algorithm>
#include <iterator>

namespace {

// The five per-thread values; the last two are read through AcceleratorTarget() and
// ModelessDialogList().
thread_local HHOOK AcceleratorHookHandle = nullptr;
thread_local HHOOK DialogMessageHookHandle = nullptr;
thread_local HACCEL AcceleratorTable = nullptr;
thread_local HWND t_acceleratorTarget = nullptr;
// Points to the caller's vector, which is not copied and must outlive the hooks.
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
    DialogMessageHookHandle = SetWindowsHookExA(WH_GETMESSAGE, DialogMessageHookProc, nullptr, GetCurrentThreadId());
    if (!DialogMessageHookHandle)
        RaiseWindowError("Error setting window hook.", "SetWindowsHookEx");
    AcceleratorHookHandle = SetWindowsHookExA(WH_MSGFILTER, AcceleratorHookProc, nullptr, GetCurrentThreadId());
    if (!AcceleratorHookHandle)
        RaiseWindowError("Error setting window hook.", "SetWindowsHookEx");
    ACCEL table[] = {AltKey('Q', 1), AltKey('q', 1), AltKey('C', 0), AltKey('c', 0), AltKey('E', 4),
                     AltKey('e', 4), AltKey('R', 3), AltKey('r', 3), AltKey('A', 2), AltKey('a', 2)};
    AcceleratorTable = CreateAcceleratorTableA(table, static_cast<int>(std::size(table)));
    if (!AcceleratorTable)
        RaiseWindowError("Error creating accelerator table.", "CreateAcceleratorTable");
    t_modelessDialogList = modelessWindows;
}

void RemoveMainWindowHooks()
{
    if (AcceleratorHookHandle)
        UnhookWindowsHookEx(AcceleratorHookHandle);
    if (DialogMessageHookHandle)
        UnhookWindowsHookEx(DialogMessageHookHandle);
    if (AcceleratorTable)
        DestroyAcceleratorTable(AcceleratorTable);
    // Cleared so that a second removal finds nothing to release and the accessors answer null
    // again.
    AcceleratorHookHandle = DialogMessageHookHandle = nullptr;
    AcceleratorTable = nullptr;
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
    // A result of 1 tells the dialog's loop that the key has been used up; without it the dialog
    // would handle the same key again.
    if (code == MSGF_DIALOGBOX && message && IsKeyboardMessage(message->message) && t_acceleratorTarget &&
        AcceleratorTable && TranslateAcceleratorA(t_acceleratorTarget, AcceleratorTable, message))
        return 1;
    return CallNextHookEx(AcceleratorHookHandle, code, wParam, lParam);
}

LRESULT CALLBACK DialogMessageHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    // A message that is only peeked at stays in the queue and comes by again, so acting without
    // PM_REMOVE would handle one key twice.
    if (code >= 0 && wParam == PM_REMOVE && message && IsKeyboardMessage(message->message) && t_modelessDialogList) {
        // Works on a copy, because a key can close one of the windows and change the list while
        // the loop runs.
        const std::vector<HWND> windows = *t_modelessDialogList;
        for (HWND window : windows) {
            if (IsDialogMessageA(window, message)) {
                // The message cannot be withheld from the loop that fetched it, so it is turned
                // into WM_NULL and the key is not dispatched a second time. The remaining windows
                // then see only the empty message.
                message->message = WM_NULL;
                message->wParam = 0;
                message->lParam = 0;
            }
        }
    }
    return CallNextHookEx(DialogMessageHookHandle, code, wParam, lParam);
}
