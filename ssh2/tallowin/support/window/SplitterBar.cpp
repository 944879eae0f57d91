/*
 * Lets the user drag a thin bar sideways in its parent window. A press captures the mouse and
 * draws a hatched bar into the parent, moves redraw it at the clamped position, and the release
 * moves the real window, shifts or resizes the listed neighbours and notifies the parent. m_x
 * carries the position through the drag. The hatch is drawn in XOR mode, so a draw is erased by a
 * second one at the same m_x, which must not change in between.
 */
#include "ssh2/tallowin/support/window/SplitterBar.h"

#include "ssh2/tallowin/support/window/GdiGuards.h"

namespace {

// Rows of a 4 × 4 diagonal hatch, each row a word as monochrome bitmaps lay them out.
constexpr BYTE kHatch[] = {0x11, 0, 0x22, 0, 0x44, 0, 0x88, 0};
// The tracking bar spans x - 3 to x + 2; the bar itself is placed at x - 2, 5 pixels below the top.
constexpr int kTrackLeft = 3;
constexpr int kTrackRight = 2;
constexpr int kBarOffset = 2;
constexpr int kTop = 5;

RECT RectInParent(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// Works in the parent's client coordinates, which SetWindowPos expects for a child. With a left
// edge of 110, a width of 200, dx 10 and dWidth -10 the result is 120 and 190, so the right edge
// stays at 310.
void Resize(HWND window, int dx, int dWidth)
{
    const RECT rect = RectInParent(window, GetParent(window));
    SetWindowPos(window, nullptr, rect.left + dx, rect.top, rect.right - rect.left + dWidth, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

SplitterBar::~SplitterBar()
{
    // Non-null here when the bar is destroyed in mid-drag; EndDrag otherwise has deleted and
    // cleared it.
    if (m_brush)
        DeleteObject(m_brush);
    if (m_pattern)
        DeleteObject(m_pattern);
}

void SplitterBar::SetMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
}

void SplitterBar::Attach(HWND window)
{
    m_bar = window;
    m_parent = GetParent(window);
    m_sizeWestEast = LoadCursorA(nullptr, IDC_SIZEWE);
    m_pattern = CreateBitmap(4, 4, 1, 1, kHatch);
}

LRESULT SplitterBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(m_sizeWestEast);
        return 1;
    case WM_LBUTTONDOWN:
        BeginDrag();
        return 0;
    case WM_MOUSEMOVE:
        // The comparison is exact, so a move with Shift or Ctrl also held goes to the previous
        // procedure and leaves the hatched bar where it is.
        if (!m_dragging || wParam != MK_LBUTTON || GET_Y_LPARAM(lParam) < 0)
            break;
        Drag(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        if (!m_dragging)
            break;  // the press was not on the bar
        EndDrag();
        return 0;
    default:
        break;
    }
    return CallPrevious(window, message, wParam, lParam);
}

void SplitterBar::BeginDrag()
{
    const LONG_PTR style = GetWindowLongPtrA(m_parent, GWL_STYLE);
    // With WS_CLIPCHILDREN set, drawing into the parent leaves out the areas its children cover,
    // and the hatched bar has to show over them. The member records whether the style must be put
    // back.
    m_clearedClipChildren = (style & WS_CLIPCHILDREN) != 0;
    if (m_clearedClipChildren)
        SetWindowLongPtrA(m_parent, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
    m_dragging = true;
    SetCapture(m_bar);
    // The bar's middle, so that a release without a move leaves the bar where it is.
    m_x = RectInParent(m_bar, m_parent).left + kBarOffset;
    m_brush = CreatePatternBrush(m_pattern);
    DrawTrackingBar();
}

void SplitterBar::Drag(POINT point)
{
    // Captured mouse coordinates are relative to the bar, while m_x and the margins are in the
    // parent.
    MapWindowPoints(m_bar, m_parent, &point, 1);
    DrawTrackingBar();  // erases the old one
    RECT client{};
    GetClientRect(m_parent, &client);
    int x = point.x;
    if (x - kTrackLeft <= m_leftMargin)
        x = m_leftMargin;
    if (x - kTrackLeft >= client.right - m_rightMargin)
        x = client.right - m_rightMargin;
    m_x = x;
    DrawTrackingBar();
}

void SplitterBar::EndDrag()
{
    if (m_clearedClipChildren)
        SetWindowLongPtrA(m_parent, GWL_STYLE, GetWindowLongPtrA(m_parent, GWL_STYLE) | WS_CLIPCHILDREN);
    m_clearedClipChildren = false;
    ReleaseCapture();
    m_dragging = false;
    // This erasing draw still needs m_brush, so the brush is deleted after it.
    DrawTrackingBar();
    DeleteObject(m_brush);
    m_brush = nullptr;
    const int before = RectInParent(m_bar, m_parent).left;
    SetWindowPos(m_bar, nullptr, m_x - kBarOffset, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Measured from the window's real position rather than from m_x; with no displacement the
    // neighbours stay put and no WM_COMMAND is sent.
    const int distance = RectInParent(m_bar, m_parent).left - before;
    if (distance == 0)
        return;
    FollowBar(distance);
    SetWindowPos(m_bar, nullptr, m_x - kBarOffset, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(m_parent, WM_COMMAND, 0, reinterpret_cast<LPARAM>(m_bar));
}

void SplitterBar::DrawTrackingBar()
{
    WindowDC dc(m_parent);
    if (!dc.Get())
        return;
    RECT client{};
    GetClientRect(m_bar, &client);
    MapWindowPoints(m_bar, m_parent, reinterpret_cast<LPPOINT>(&client), 2);
    const int previousMode = SetROP2(dc.Get(), R2_XORPEN);
    SetBkMode(dc.Get(), TRANSPARENT);
    const HGDIOBJ previousBrush = SelectObject(dc.Get(), m_brush);
    const HGDIOBJ previousPen = SelectObject(dc.Get(), GetStockObject(NULL_PEN));
    Rectangle(dc.Get(), m_x - kTrackLeft, client.top + kTop, m_x + kTrackRight, client.bottom + kTop);
    SelectObject(dc.Get(), previousPen);
    SelectObject(dc.Get(), previousBrush);
    SetROP2(dc.Get(), previousMode);
}

void SplitterBar::FollowBar(int distance)
{
    for (HWND window : m_widened)
        Resize(window, 0, distance);
    for (HWND window : m_movedAndNarrowed)
        Resize(window, distance, -distance);
    for (HWND window : m_moved)
        Resize(window, distance, 0);
}
