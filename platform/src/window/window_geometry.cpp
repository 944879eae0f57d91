// Visibility, enabling, positions, rectangles and the window tree.
#include "window/scroll_bars.h"
#include "window/window_class.h"
#include "window/window_frame.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace platform::window {
namespace {

// Shows, enables, places and measures windows and walks their tree, keeping each window record in
// step with its Qt widget. Style bits and the children lists come from the records, positions and
// sizes from the widgets. A top-level window's size includes its frame: SetWindowPos takes the
// frame off to size the widget, and GetWindowRect adds it back. MoveWindow goes through
// SetWindowPos, and the two single-point conversions go through MapWindowPoints. Several calls
// send messages midway, so the order of state changes and messages matters to the handlers.
RECT RectOf(const QRect& rect)
{
    // A RECT's right and bottom lie just past the last pixel, while QRect::right() is that last
    // pixel. Left 10 and width 100 give 110 here, where right() would give 109.
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QPoint ScreenOrigin(const WindowObject& window)
{
    return window.widget ? window.widget->mapToGlobal(QPoint(0, 0)) : QPoint();
}

bool EnumDescendants(const WindowObject& window, WNDENUMPROC callback, LPARAM lParam)
{
    // A copy, because the callback may create, destroy or reorder windows during the walk.
    const std::vector<HWND> children = window.children;
    for (HWND child : children) {
        if (!callback(child, lParam))
            return false;
        // Looked up after the callback, which may have destroyed the child. A false from any depth
        // ends the whole walk.
        if (WindowObject* inner = PeekWindowObject(child); inner && !EnumDescendants(*inner, callback, lParam))
            return false;
    }
    return true;
}

HWND Sibling(const WindowObject& window, UINT command)
{
    WindowObject* parent = PeekWindowObject(window.parent);
    // An owned top-level window also has its owner in parent, but it has no siblings here.
    if (!parent || !(window.style & WS_CHILD))
        return nullptr;
    const std::vector<HWND>& list = parent->children;
    const auto at = std::find(list.begin(), list.end(), window.handle);
    switch (command) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return at + 1 < list.end() ? *(at + 1) : nullptr;
    // GetWindow passes only four commands, so this is GW_HWNDPREV. The first child has none before
    // it.
    default:
        return at > list.begin() ? *(at - 1) : nullptr;
    }
}

// A child window's place among its siblings, which is its place in a dialog's tab order too: the first
// child is the top of the z-order. HWND_TOP (and the topmost values) put it first, HWND_BOTTOM last, a
// sibling's handle right after that sibling; anything else, and a top-level window, keep their place.
void PlaceInZOrder(WindowObject& window, HWND insertAfter)
{
    WindowObject* parent = PeekWindowObject(window.parent);
    // A window placed after itself must stop here: once erased below, its handle would no longer
    // be found as the insertion point.
    if (!parent || !(window.style & WS_CHILD) || insertAfter == window.handle)
        return;
    std::vector<HWND>& siblings = parent->children;
    const bool toTop = insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST;
    // Checked before the erase, so an unknown handle leaves the order untouched.
    if (!toTop && insertAfter != HWND_BOTTOM && std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end())
        return;
    // Taken out first, then the place is searched in the shortened list. In A, B, C, moving A
    // after C gives B, C and then B, C, A.
    std::erase(siblings, window.handle);
    if (toTop)
        siblings.insert(siblings.begin(), window.handle);
    else if (insertAfter == HWND_BOTTOM)
        siblings.push_back(window.handle);
    else
        siblings.insert(std::find(siblings.begin(), siblings.end(), insertAfter) + 1, window.handle);
}

} // namespace
} // namespace platform::window

using namespace platform::window;

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window || !window->widget)
        return FALSE;
    // Qt reports a widget as hidden while an ancestor is, so this can be FALSE although WS_VISIBLE
    // is set.
    const BOOL wasVisible = window->widget->isVisible() ? TRUE : FALSE;
    const bool show = nCmdShow != SW_HIDE;
    // Compared with the style bit and not the widget, so repeating a command sends nothing, even
    // under a hidden parent. The handler still sees the old style.
    if (show != static_cast<bool>(window->style & WS_VISIBLE))
        SendMessageA(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    window->style = show ? (window->style | WS_VISIBLE) : (window->style & ~static_cast<DWORD>(WS_VISIBLE));
    window->widget->setVisible(show);
    // A window made hidden hears its size when first shown, as on Windows (a dialog after WM_INITDIALOG).
    if (show && window->sizeUntold)
        TellSize(*window);
    // A top-level window shown with these commands becomes the active one.
    const bool activates = nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWMAXIMIZED;
    if (activates && window->widget->isWindow())
        window->widget->activateWindow();
    return wasVisible;
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    WindowObject* window = PeekWindowObject(hWnd);
    return window && window->widget && window->widget->isVisible() ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window || !window->widget)
        return FALSE;
    const BOOL wasDisabled = (window->style & WS_DISABLED) ? TRUE : FALSE;
    window->style = bEnable ? (window->style & ~static_cast<DWORD>(WS_DISABLED)) : (window->style | WS_DISABLED);
    window->widget->setEnabled(bEnable != FALSE);
    // The toolkit gives no focus to a disabled widget: the focus window enabled takes it now.
    if (bEnable && wasDisabled && GetFocus() == hWnd)
        window->widget->setFocus(Qt::OtherFocusReason);
    // Sent only on a real change. Enabling a disabled window compares TRUE with FALSE and sends;
    // enabling it again compares FALSE with FALSE and does not.
    if (wasDisabled != (bEnable ? FALSE : TRUE))
        SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    WindowObject* window = PeekWindowObject(hWnd);
    // Looks at the window's own bit only; Qt's isEnabled() would also be false under a disabled
    // parent.
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window || !window->widget)
        return FALSE;
    if (!(uFlags & SWP_NOZORDER))
        PlaceInZOrder(*window, hWndInsertAfter);
    QWidget& widget = *window->widget;
    // The size asked for is the whole window's, frame included; an unchanged position or size is no
    // change: no WM_SIZE for a window given its own size.
    const QSize whole(std::max(cx, 0), std::max(cy, 0));
    // ClientSizeOf may set new limits on the widget, so it runs before they are read here. The
    // minimum is applied last and wins: a child asked to be 50 wide with a minimum of 80 becomes
    // 80.
    const QSize size = ((uFlags & SWP_NOSIZE) ? widget.size() : ClientSizeOf(*window, whole))
                           .boundedTo(widget.maximumSize())
                           .expandedTo(widget.minimumSize());
    if (widget.pos() == QPoint(X, Y))
        uFlags |= SWP_NOMOVE;
    if (widget.size() == size)
        uFlags |= SWP_NOSIZE;
    if (!(uFlags & SWP_NOMOVE))
        widget.move(X, Y);
    if (!(uFlags & SWP_NOSIZE)) {
        widget.resize(size);
        // Comes after the resize, because it records the widget's new size, and before WM_SIZE,
        // whose handler may size the window again.
        NoteClientSized(*window);
        // Also marks the size as told, so a ShowWindow below does not send WM_SIZE a second time.
        TellSize(*window);
    }
    // SW_SHOWNA is not among the commands that activate the window in ShowWindow.
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, SW_SHOWNA);
    if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL)
{
    // The null handle equals HWND_TOP; SWP_NOZORDER keeps it from raising the window.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window || !lpRect)
        return window ? platform::Fail(ERROR_INVALID_PARAMETER) : FALSE;
    // A window without a widget has an empty rectangle, which counts as success.
    if (!window->widget) {
        *lpRect = RECT{};
        return TRUE;
    }
    // A top-level window's place is its frame's (where SetWindowPos puts it), and its frame is part of it.
    const QWidget& widget = *window->widget;
    const QRect client(ScreenOrigin(*window), widget.size());
    *lpRect = RectOf(widget.isWindow() ? QRect(widget.pos(), widget.size().grownBy(FrameOf(*window))) : client);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window || !lpRect)
        return window ? platform::Fail(ERROR_INVALID_PARAMETER) : FALSE;
    // Scroll bars are not client area: a widget 200 wide with a 16 wide bar leaves 184. The result
    // is held at zero when the bars need more room than there is.
    const QSize size = window->widget ? window->widget->size() - ScrollBarSpace(*window) : QSize();
    *lpRect = RECT{0, 0, std::max(size.width(), 0), std::max(size.height(), 0)};
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    WindowObject* from = hWndFrom ? FindWindowObject(hWndFrom) : nullptr;
    WindowObject* to = hWndTo ? FindWindowObject(hWndTo) : nullptr;
    if ((hWndFrom && !from) || (hWndTo && !to))
        return 0;
    // A null window stands for the screen, with its origin at 0,0. From an origin of 100,50 to one
    // of 30,20 the shift is 70,30, which is added to each point.
    const QPoint shift = (from ? ScreenOrigin(*from) : QPoint()) - (to ? ScreenOrigin(*to) : QPoint());
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += shift.x();
        lpPoints[i].y += shift.y();
    }
    // Windows that share an origin return 0 as well, so the cleared error marks success.
    SetLastError(ERROR_SUCCESS);
    // Each word keeps 16 bits, so a shift of -10 reads as 0xFFF6.
    return MAKELONG(shift.x(), shift.y());
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    // Checked here because MapWindowPoints would take a null handle as the screen, and its result
    // alone does not show a failure.
    if (!FindWindowObject(hWnd))
        return FALSE;
    MapWindowPoints(hWnd, nullptr, lpPoint, 1);
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    if (!FindWindowObject(hWnd))
        return FALSE;
    MapWindowPoints(nullptr, hWnd, lpPoint, 1);
    return TRUE;
}

HWND WINAPI GetParent(HWND hWnd)
{
    WindowObject* window = FindWindowObject(hWnd);
    return window ? ParentOrOwner(*window) : nullptr;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    // Climbs only through WS_CHILD windows and stops at the top-level one before comparing its
    // owner, so an owned window is not its owner's child. Nor is a window a child of itself.
    for (WindowObject* window = PeekWindowObject(hWnd); window && (window->style & WS_CHILD);
         window = PeekWindowObject(window->parent))
        if (window->parent == hWndParent)
            return TRUE;
    return FALSE;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return nullptr;
    switch (uCmd) {
    case GW_CHILD:
        // The front of the list is the top of the z-order.
        return window->children.empty() ? nullptr : window->children.front();
    case GW_OWNER:
        return (window->style & WS_CHILD) ? nullptr : ParentOrOwner(*window);
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
        return Sibling(*window, uCmd);
    default:
        return platform::Fail(ERROR_INVALID_PARAMETER, HWND{nullptr});
    }
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    WindowObject* window = FindWindowObject(hWndParent);
    if (!window || !lpEnumFunc)
        return FALSE;
    // The result is dropped: a callback that stops the walk early still gives TRUE.
    EnumDescendants(*window, lpEnumFunc, lParam);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    WindowObject* window = FindWindowObject(hDlg);
    if (!window)
        return nullptr;
    // Looks at direct children only. When two share an id, the one higher in the z-order is
    // returned.
    for (HWND child : window->children)
        if (WindowObject* item = PeekWindowObject(child); item && item->id == nIDDlgItem)
            return child;
    return platform::Fail(ERROR_CONTROL_ID_NOT_FOUND, HWND{nullptr});
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    WindowObject* window = FindWindowObject(hWnd);
    return window ? static_cast<int>(window->id) : 0;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    WindowObject* window = FindWindowObject(hWnd);
    // A count of zero must not get past here, since subtracting 1 from it as an unsigned size
    // would wrap to a huge number.
    if (!window || !lpClassName || nMaxCount <= 0)
        return window ? platform::Fail(ERROR_INSUFFICIENT_BUFFER, 0) : 0;
    const std::string& name = window->windowClass->name;
    // Leaves room for the terminator: a buffer of 4 takes "But" from "Button", and 3 is returned.
    const std::size_t copied = std::min<std::size_t>(name.size(), static_cast<std::size_t>(nMaxCount) - 1);
    std::memcpy(lpClassName, name.data(), copied);
    lpClassName[copied] = '\0';
    return static_cast<int>(copied);
}
