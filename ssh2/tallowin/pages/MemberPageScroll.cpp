// Scrolling a page's content with its vertical scroll bar, and bringing a control into view.
#include "ssh2/tallowin/pages/MemberPage.h"

#include <cstdlib>

namespace {

using namespace PageGeometry;

LONG TopOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect.top;
}

} // namespace

// Moves the pixels and child windows only. The caller must bring m_scrollOffset and the scroll bar
// into line, or later positions are worked out from a wrong start.
void MemberPage::ScrollContent(INT delta)
{
    ScrollWindowEx(m_record.m_hwnd, 0, delta, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void MemberPage::OnVScroll(WPARAM wParam)
{
    HWND page = m_record.m_hwnd;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(page, SB_VERT, &info);
    RECT client{};
    GetClientRect(page, &client);
    const INT viewHeight = client.bottom - client.top;
    const INT content = m_record.m_contentBottom;
    const INT offset = m_record.m_scrollOffset;
    if (offset != 0) {
        // With a view of 500, content of 700 and an offset of -300, 800 exceeds 731. The delta is
        // 500 - 700 + 300 - 30 = 70, and the new offset of -230 ends the view at 730.
        if (std::abs(offset) + viewHeight > content + ScrollSlack + 1) {
            // The view reaches past the content's end (the window grew): end it 30 pixels above the bottom.
            const INT delta = viewHeight - content - offset - ScrollSlack;
            ScrollContent(delta);
            SetScrollPos(page, SB_VERT, info.nMax, TRUE);
            m_record.m_scrollOffset += delta;
            return;
        }
        // The bar stands at its top while the content is still shifted, so the content is brought
        // back to match it.
        if (info.nPos == info.nMin) {
            ScrollContent(-offset);
            SetScrollPos(page, SB_VERT, info.nMin, TRUE);
            m_record.m_scrollOffset = 0;
            return;
        }
    }
    INT position = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        position -= ScrollLine;
        break;
    case SB_LINEDOWN:
        position += ScrollLine;
        break;
    case SB_PAGEUP:
        if (position <= 0)
            return;
        position -= ScrollPage;
        break;
    case SB_PAGEDOWN:
        if (position >= info.nMax)
            return;
        position += ScrollPage;
        break;
    case SB_THUMBTRACK:
        position = static_cast<SHORT>(HIWORD(wParam));
        break;
    case SB_ENDSCROLL:
        return;
    default:
        break;
    }
    // The position is read back because the scroll bar limits it to its range, and the content
    // must move by the real difference. From 10, a larger step up reads back as 0 and moves the
    // content by 10.
    SetScrollPos(page, SB_VERT, position, TRUE);
    const INT now = GetScrollPos(page, SB_VERT);
    if (now != info.nPos) {
        const INT delta = info.nPos - now;
        ScrollContent(delta);
        m_record.m_scrollOffset += delta;
        UpdateWindow(page);
    }
}

void MemberPage::ScrollIntoView(HWND control)
{
    // An inline page is moved by its parent's scroll bar, so requests and visible bounds are those
    // of the parent.
    HWND scrolled = m_record.m_parented ? GetParent(m_record.m_hwnd) : m_record.m_hwnd;
    if (!scrolled || !control || !IsChild(scrolled, control))
        return;
    RECT view{}, rect{};
    ::GetWindowRect(scrolled, &view);
    ::GetWindowRect(control, &rect);
    // The direction is fixed here for the whole walk, which keeps a tall control from being sent
    // up and down in turn.
    const bool down = rect.bottom >= view.bottom;
    if (!down && rect.top > view.top)
        return;
    // Each request moves the control a line; one that moves nothing ends the walk (the page cannot
    // scroll further, or the control is taller than the view).
    for (;;) {
        ::GetWindowRect(control, &rect);
        if (down ? rect.bottom < view.bottom : rect.top > view.top)
            return;
        const LONG before = rect.top;
        // Sent, not posted, so the control has already moved when its top is compared on the next
        // line.
        SendMessageA(scrolled, WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
        if (TopOf(control) == before)
            return;
    }
}
