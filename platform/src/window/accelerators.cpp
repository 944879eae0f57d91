// Accelerator tables and their translation into commands.
#include "window/window_table.h"

#include "kernel/fail.h"

#include <map>
#include <memory>
#include <vector>

namespace {

using Table = std::vector<ACCEL>;

// The key is the address of the table it owns. Handles are only looked up, never dereferenced, so
// an unknown one just misses.
std::map<HACCEL, std::unique_ptr<Table>>& Tables()
{
    static std::map<HACCEL, std::unique_ptr<Table>> tables;
    return tables;
}

constexpr BYTE kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;
// Bit 29 of a key message's lParam is set while Alt is held.
constexpr LPARAM kAltDown = LPARAM{1} << 29;

bool IsKeyDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
bool IsCharacter(UINT message) { return message == WM_CHAR || message == WM_SYSCHAR; }

// GetKeyState is negative while a key is down. For Alt, either the message's own bit or the key
// state is enough.
BYTE HeldModifiers(const MSG& message)
{
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if ((message.lParam & kAltDown) || GetKeyState(VK_MENU) < 0)
        held |= FALT;
    return held;
}

bool Matches(const ACCEL& entry, const MSG& message)
{
    // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
    // FNOINVERT is masked out and has no influence.
    if (entry.fVirt & FVIRTKEY)
        return IsKeyDown(message.message) && message.wParam == entry.key &&
               (entry.fVirt & kModifiers) == HeldModifiers(message);
    // Shift and Control are not compared here, since the character already reflects them: 'a' and
    // 'A' are different keys. Only Alt must agree.
    const bool altDown = (message.lParam & kAltDown) != 0;
    return IsCharacter(message.message) && message.wParam == entry.key && altDown == ((entry.fVirt & FALT) != 0);
}

} // namespace

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0)
        return platform::Fail(ERROR_INVALID_PARAMETER, HACCEL{nullptr});
    auto table = std::make_unique<Table>(paccel, paccel + cAccel);
    for (const ACCEL& entry : *table)
        if (entry.fVirt & ~kKnownFlags)
            return platform::Fail(ERROR_INVALID_PARAMETER, HACCEL{nullptr});
    // The handle is taken before the move empties the pointer; the table itself stays at the same
    // address.
    const HACCEL handle = reinterpret_cast<HACCEL>(table.get());
    Tables().emplace(handle, std::move(table));
    return handle;
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel)
{
    return Tables().erase(hAccel) ? TRUE : platform::Fail(ERROR_INVALID_ACCEL_HANDLE);
}

int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    const auto found = Tables().find(hAccTable);
    if (found == Tables().end())
        return platform::Fail(ERROR_INVALID_ACCEL_HANDLE, 0);
    if (!lpMsg)
        return platform::Fail(ERROR_INVALID_PARAMETER, 0);
    // A missing window counts as "not translated" and does not go through Fail.
    if (!platform::window::FindWindowObject(hWnd))
        return 0;
    // Entries are tried in table order and the first match wins.
    for (const ACCEL& entry : *found->second)
        if (Matches(entry, *lpMsg)) {
            // The high word 1 marks the command as coming from an accelerator: command 100 gives
            // 0x00010064. The handler runs inside this call and may destroy the table, so the
            // entry must not be read afterwards.
            SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    return 0;
}
