// Window longs, the class's window bytes and window properties.
#include "window/window_table.h"

#include "kernel/fail.h"

#include <cstring>

namespace platform::window {
namespace {

// The pointer-sized slot at a non-negative index of the window bytes, or null.
BYTE* ExtraSlot(WindowObject& window, int index)
{
    // The whole slot must fit. With 16 window bytes and 8-byte slots, index 8 is the last one
    // accepted, since 9 + 8 is 17. The sign is tested first because a negative index would wrap in
    // the cast.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window.extra.size())
        return nullptr;
    return window.extra.data() + index;
}

// The fields that are read and written alike. Null sends the caller on to the window bytes.
LONG_PTR* NamedField(WindowObject& window, int index)
{
    switch (index) {
    case GWLP_USERDATA:
        return &window.userData;
    case GWLP_ID:
        return &window.id;
    default:
        return nullptr;
    }
}

// Tries the named indexes first, then the window bytes; false means the index fits neither.
bool ReadLong(WindowObject& window, int index, LONG_PTR& out)
{
    switch (index) {
    case GWLP_WNDPROC:
        out = reinterpret_cast<LONG_PTR>(window.procedure);
        return true;
    case GWLP_HWNDPARENT:
        out = reinterpret_cast<LONG_PTR>(ParentOrOwner(window));
        return true;
    case GWLP_HINSTANCE:
        out = 0;
        return true;
    case GWL_STYLE:  // a 32-bit value: WS_POPUP reads as a negative LONG
        out = static_cast<LONG>(window.style);
        return true;
    case GWL_EXSTYLE:
        out = static_cast<LONG>(window.exStyle);
        return true;
    default:
        break;
    }
    if (LONG_PTR* field = NamedField(window, index)) {
        out = *field;
        return true;
    }
    if (BYTE* slot = ExtraSlot(window, index)) {
        // Copied bytewise, since an index such as 4 need not be aligned for a pointer-sized value.
        std::memcpy(&out, slot, sizeof out);
        return true;
    }
    return false;
}

// GWLP_HWNDPARENT and GWLP_HINSTANCE have no case here. As negative indexes they also fail in
// ExtraSlot, so the result is false.
bool WriteLong(WindowObject& window, int index, LONG_PTR value)
{
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays.
        if (!value)
            return false;
        window.procedure = reinterpret_cast<WNDPROC>(value);
        return true;
    case GWL_STYLE:
        // Changes the record alone; the widget's visibility and enabled state follow ShowWindow
        // and EnableWindow.
        window.style = static_cast<DWORD>(value);
        return true;
    case GWL_EXSTYLE:
        window.exStyle = static_cast<DWORD>(value);
        return true;
    default:
        break;
    }
    if (LONG_PTR* field = NamedField(window, index)) {
        *field = value;
        return true;
    }
    if (BYTE* slot = ExtraSlot(window, index)) {
        std::memcpy(slot, &value, sizeof value);
        return true;
    }
    return false;
}

// Tells whether a pointer-sized value survives the cut to 32 bits: -1 does, 0x7FFF12345678 does
// not.
bool FitsInLong(LONG_PTR value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace
} // namespace platform::window

using namespace platform::window;

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    WindowObject* window = FindWindowObject(hWnd);
    LONG_PTR value = 0;
    if (!window)
        return 0;
    if (!ReadLong(*window, nIndex, value))
        return platform::Fail(ERROR_INVALID_INDEX, LONG_PTR{0});
    // Zero is a valid value, so the cleared error is what tells it from a failure.
    SetLastError(ERROR_SUCCESS);
    return value;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    WindowObject* window = FindWindowObject(hWnd);
    LONG_PTR previous = 0;
    if (!window)
        return 0;
    // The old value must be read before the write replaces it.
    if (!ReadLong(*window, nIndex, previous) || !WriteLong(*window, nIndex, dwNewLong))
        return platform::Fail(ERROR_INVALID_INDEX, LONG_PTR{0});
    SetLastError(ERROR_SUCCESS);
    return previous;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
{
    const LONG_PTR value = GetWindowLongPtrA(hWnd, nIndex);
    // A failed read gives 0, which fits, so the error set by the inner call stands.
    if (!FitsInLong(value))
        return platform::Fail(ERROR_INVALID_INDEX, LONG{0});
    return static_cast<LONG>(value);
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    WindowObject* window = FindWindowObject(hWnd);
    LONG_PTR previous = 0;
    if (!window)
        return 0;
    // The old value is tested before anything is written, so a value too wide to return is left in
    // place.
    if (!ReadLong(*window, nIndex, previous) || !FitsInLong(previous))
        return platform::Fail(ERROR_INVALID_INDEX, LONG{0});
    // Refused even when the old procedure would fit, since a LONG cannot hold a full 64-bit
    // function address.
    if (nIndex == GWLP_WNDPROC)
        return platform::Fail(ERROR_INVALID_INDEX, LONG{0});
    WriteLong(*window, nIndex, dwNewLong);
    SetLastError(ERROR_SUCCESS);
    return static_cast<LONG>(previous);
}

BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return FALSE;
    // The property map is keyed by text, and an atom has none to read.
    if (!lpString || IS_INTRESOURCE(lpString))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // Setting a name that is already there replaces its value.
    window->properties[lpString] = hData;
    return TRUE;
}

HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString)
{
    WindowObject* window = PeekWindowObject(hWnd);
    if (!window || !lpString || IS_INTRESOURCE(lpString))
        return nullptr;
    const auto found = window->properties.find(lpString);
    // An absent name and a stored null both come back as null.
    return found == window->properties.end() ? nullptr : found->second;
}

HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString)
{
    WindowObject* window = PeekWindowObject(hWnd);
    if (!window || !lpString || IS_INTRESOURCE(lpString))
        return nullptr;
    const auto found = window->properties.find(lpString);
    if (found == window->properties.end())
        return nullptr;
    // Taken out first, as erasing invalidates the iterator.
    HANDLE value = found->second;
    window->properties.erase(found);
    return value;
}
