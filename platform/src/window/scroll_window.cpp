// Scrolling a window's content. The layer keeps no pixels of a window (WM_PAINT draws it afresh), so
// scrolling moves the child windows and repaints the window.
#include "window/window_table.h"

#include <algorithm>

namespace {

bool Meets(const RECT& a, const RECT& b)
{
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

// The strip that the move uncovers, within the scrolled rectangle.
RECT Uncovered(const RECT& area, int dx, int dy)
{
    RECT strip = area;
    if (dy > 0)
        strip.bottom = std::min(area.bottom, area.top + dy);
    else if (dy < 0)
        strip.top = std::max(area.top, area.bottom + dy);
    if (dx > 0)
        strip.right = std::min(area.right, area.left + dx);
    else if (dx < 0)
        strip.left = std::max(area.left, area.right + dx);
    if (dx != 0 && dy != 0)
        strip = area;  // an L-shaped strip, reported by its bounds
    return strip;
}

void MoveChildren(const platform::window::WindowObject& window, int dx, int dy, const RECT* scrolled)
{
    const std::vector<HWND> children = window.children;  // a moved child's procedure may change the list
    for (HWND child : children) {
        const auto* object = platform::window::PeekWindowObject(child);
        if (!object || !object->widget)
            continue;
        const QRect at = object->widget->geometry();
        const RECT rect{at.left(), at.top(), at.left() + at.width(), at.top() + at.height()};
        if (!scrolled || Meets(rect, *scrolled))
            SetWindowPos(child, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

int WINAPI ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                          LPRECT prcUpdate, UINT flags)
{
    const platform::window::WindowObject* window = platform::window::FindWindowObject(hWnd);
    RECT client{};
    if (!window || !GetClientRect(hWnd, &client))
        return ERROR;
    RECT area = prcScroll ? *prcScroll : client;
    if (prcClip && !IntersectRect(&area, &area, prcClip))
        area = RECT{};
    const bool moves = dx != 0 || dy != 0;
    if (moves && (flags & SW_SCROLLCHILDREN))
        MoveChildren(*window, dx, dy, prcScroll);
    const RECT strip = moves ? Uncovered(area, dx, dy) : RECT{};
    if (prcUpdate)
        *prcUpdate = strip;
    if (hrgnUpdate) {
        HRGN uncovered = CreateRectRgnIndirect(&strip);
        CombineRgn(hrgnUpdate, uncovered, nullptr, RGN_COPY);
        DeleteObject(uncovered);
    }
    if (moves)
        InvalidateRect(hWnd, nullptr, (flags & SW_ERASE) ? TRUE : FALSE);
    return moves ? SIMPLEREGION : NULLREGION;
}
