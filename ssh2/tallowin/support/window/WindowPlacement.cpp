/*
 * Measures and moves windows and reads their texts through thin wrappers over Win32 calls.
 * Centring is the one longer path: CenterWindow clears the last error, ParentCentre yields a point
 * or names a fall-back, CenterWindow resolves that fall-back, and Fit turns the point into a left
 * and a top edge inside the work area. That area is the primary monitor's, so a window centred on
 * a parent elsewhere is pulled onto the primary one.
 */
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <algorithm>
#include <vector>

namespace {

bool GetWorkArea(RECT& area)
{
    return SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) != FALSE;
}

POINT CentreOf(const RECT& rect)
{
    return POINT{rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
}

enum class Centre { Found, Failed, UseWorkArea, UseCursor };

// The parent's centre for the parent modes; a parent that is hidden or minimised sends modes 3 and 4
// on to their fall-backs.
Centre ParentCentre(HWND window, int mode, POINT& centre)
{
    HWND parent = GetParent(window);
    if (!parent) {
        // GetParent returns null both for a window without a parent and on failure. The last error
        // tells them apart, which works because CenterWindow set it to ERROR_SUCCESS just before
        // the call.
        if (GetLastError() != ERROR_SUCCESS)
            return Centre::Failed;
        return mode == CenterOnParentElseCursor ? Centre::UseCursor : Centre::UseWorkArea;
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(parent, &placement))
        return Centre::Failed;
    const bool usable = placement.showCmd != SW_HIDE && placement.showCmd != SW_SHOWMINIMIZED;
    if (mode != CenterOnParent && !usable)
        return mode == CenterOnParentElseCursor ? Centre::UseCursor : Centre::UseWorkArea;
    // The restored position also serves a minimised parent in mode 2. A maximised parent covers a
    // different area, so its actual rectangle is read instead.
    RECT rect = placement.rcNormalPosition;
    if (placement.showCmd == SW_SHOWMAXIMIZED && !GetWindowRect(parent, &rect))
        return Centre::Failed;
    centre = CentreOf(rect);
    return Centre::Found;
}

// The window's left (or top) edge centred on `at`, kept inside [low, high).
LONG Fit(LONG at, LONG extent, LONG low, LONG high)
{
    // In a range of 0 to 1000, a centre of 950 and an extent of 200 give min(850, 800) = 800. An
    // extent of 1200 gives -200, which the outer max raises to 0, so the top-left corner wins when
    // the window does not fit.
    return std::max(low, std::min(at - extent / 2, high - extent));
}

} // namespace

bool ScreenToClientRect(HWND window, RECT& rect)
{
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    if (!ScreenToClient(window, &topLeft))
        return false;
    ScreenToClient(window, &bottomRight);
    rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

bool MoveWindowToRect(HWND window, const RECT& rect)
{
    return SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOOWNERZORDER) != FALSE;
}

bool GetWindowSize(HWND window, SIZE& size)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return false;
    size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    return true;
}

int GetWindowWidth(HWND window)
{
    SIZE size{};
    return GetWindowSize(window, size) ? size.cx : 0;
}

int GetWindowHeight(HWND window)
{
    SIZE size{};
    return GetWindowSize(window, size) ? size.cy : 0;
}

int GetClientWidth(HWND window)
{
    RECT rect{};
    // A client rectangle starts at 0, so its right edge is the width.
    return GetClientRect(window, &rect) ? rect.right : 0;
}

bool GetWorkAreaSize(SIZE& size)
{
    RECT area;
    if (!GetWorkArea(area))
        return false;
    size = SIZE{area.right - area.left, area.bottom - area.top};
    return true;
}

bool CenterWindow(HWND window, int mode)
{
    RECT area;
    if (!GetWorkArea(area))
        return false;
    POINT centre{0, 0};
    // A mode outside the enumeration keeps these starting values, and Fit then puts the window in
    // the work area's top-left corner.
    Centre found = Centre::Found;
    if (mode == CenterOnParent || mode == CenterOnParentElseWorkArea || mode == CenterOnParentElseCursor) {
        SetLastError(ERROR_SUCCESS);
        found = ParentCentre(window, mode, centre);
    } else if (mode == CenterOnCursor) {
        found = Centre::UseCursor;
    } else if (mode == CenterOnWorkArea) {
        found = Centre::UseWorkArea;
    }
    if (found == Centre::Failed)
        return false;
    if (found == Centre::UseCursor && !GetCursorPos(&centre))
        return false;
    if (found == Centre::UseWorkArea)
        centre = POINT{(area.right - area.left) / 2, (area.bottom - area.top) / 2};
    SIZE size;
    if (!GetWindowSize(window, size))
        return false;
    const LONG left = Fit(centre.x, size.cx, area.left, area.right);
    const LONG top = Fit(centre.y, size.cy, area.top, area.bottom);
    return MoveWindowToRect(window, RECT{left, top, left + size.cx, top + size.cy});
}

RECT MapDialogUnits(HWND dialog, const RECT& units)
{
    RECT pixels = units;
    MapDialogRect(dialog, &pixels);
    LONG RECT::*const fields[] = {&RECT::left, &RECT::top, &RECT::right, &RECT::bottom};
    for (const auto field : fields)
        if (units.*field == 0)
            pixels.*field = 0;
    return pixels;
}

bool ReadWindowText(HWND window, cpstring& text)
{
    text.clear();
    SetLastError(ERROR_SUCCESS);
    const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
    // A length of 0 can mean an empty text or a failure; the last error cleared above separates
    // them, so an empty text returns true.
    if (length <= 0)
        return GetLastError() == ERROR_SUCCESS;
    std::vector<char> buffer(static_cast<std::size_t>(length) + 4, '\0');
    const LRESULT copied = SendMessageA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    if (copied <= 0)
        return false;
    // The copied count leaves out the terminating zero, for which the buffer had spare room.
    text.assign(buffer.data(), static_cast<std::size_t>(copied));
    return true;
}

cpstring GetWindowTextAsString(HWND window)
{
    cpstring text(GetACP());
    // A failure leaves the text empty, so callers cannot tell it from a window without text.
    ReadWindowText(window, text);
    return text;
}
