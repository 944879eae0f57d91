// The layout of a built page: value controls, separators and help boxes stretched to the page, an
// inline page fitted into its parent, the scroll range, and the measurements the main window asks for.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/pages/InfoBox.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/GdiGuards.h"

#include <win/window_position_flags.h>
#include <win/window_relations.h>

#include <algorithm>

namespace {

using namespace PageGeometry;

RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsStretched(INT kind)
{
    // The range test depends on the order of the kind constants: a kind placed between
    // KindByteEnum and KindBinaryString is stretched as well.
    return kind == KindWord32Enum || (kind >= KindByteEnum && kind <= KindBinaryString);
}

} // namespace

INT MemberPage::ControlWidth(const RECT& pageScreenRect, HWND control)
{
    RECT rect{};
    ::GetWindowRect(control, &rect);
    // The left edge stays where it is and only the right one follows the page. Both rectangles are
    // in screen coordinates, so nothing needs mapping.
    return std::max<INT>(pageScreenRect.right - rect.left - ValueRightGap, MinimumValueWidth);
}

// Records the direct children in the client coordinates of their parent, which is what
// ApplyMoveList hands to DeferWindowPos. A window already in the list keeps its recorded place.
void MemberPage::SnapshotChildren(HWND window, MoveList& list)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetParent(child) == window)
            list.emplace(child, RectIn(child, window));
}

// Uses only the left and top of each entry; sizes are set elsewhere and left alone by SWP_NOSIZE.
void MemberPage::ApplyMoveList(const MoveList& list)
{
    HDWP batch = BeginDeferWindowPos(static_cast<int>(list.size()));
    if (!batch)
        return;
    for (const auto& [window, rect] : list) {
        batch = DeferWindowPos(batch, window, nullptr, rect.left, rect.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOCOPYBITS);
        // A failed DeferWindowPos has given up the whole batch, so there is no handle left to pass
        // to EndDeferWindowPos.
        if (!batch)
            return;
    }
    EndDeferWindowPos(batch);
}

SIZE MemberPage::MeasureText(const std::string& text, HWND window, HFONT font)
{
    SIZE extent{};
    WindowDC dc(window);
    if (!dc.Get())
        return extent;
    HGDIOBJ previous = SelectObject(dc.Get(), font);
    GetTextExtentPoint32A(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
    // The previous font goes back in before the guard releases the device context.
    SelectObject(dc.Get(), previous);
    return extent;
}

INT MemberPage::GetLabelWidth()
{
    INT widest = 0;
    for (auto& [name, member] : m_record.GetMemberMap().Index()) {
        widest = std::max<INT>(widest, MeasureText(MemberCaptionText(member), m_record.m_hwnd, LabelFont(member)).cx);
        if (member.m_kind == KindNested && member.m_inline && member.m_nested && member.m_nested->IsMemberMap()) {
            // The captions of an inline record count as well: 90 here and 120 in the nested one
            // give 120. Root and font are handed down first, so that they are in place when the
            // nested record measures.
            Evaluator& nested = *member.m_nested;
            nested.SetRoot(m_record.m_root, m_record.m_rootCookie);
            nested.m_font = m_record.m_font;
            widest = std::max(widest, nested.GetLabelWidth());
        }
    }
    return widest;
}

// Within the class this name hides the Win32 function, which is why the members write
// ::GetWindowRect. The bottom is the content height, not the visible one, and can lie far below
// the window's edge.
RECT* MemberPage::GetWindowRect(RECT* rect)
{
    *rect = RECT{};
    GetClientRect(m_record.m_hwnd, rect);
    rect->bottom = m_record.m_contentBottom;
    return rect;
}

void MemberPage::UpdateScrollBar()
{
    RECT client{};
    GetClientRect(m_record.m_hwnd, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = m_record.m_contentBottom + ScrollSlack;
    info.nPage = static_cast<UINT>(std::max<LONG>(client.bottom - client.top, 0));
    SetScrollInfo(m_record.m_hwnd, SB_VERT, &info, TRUE);
    // Once the whole content fits, no scroll position is left to return from, so the content is
    // put back at the top. The offset is negative while scrolled down: at -120 everything moves
    // down by 120.
    if (static_cast<INT>(info.nPage) >= info.nMax && m_record.m_scrollOffset != 0) {
        ScrollContent(-m_record.m_scrollOffset);
        m_record.m_scrollOffset = 0;
    }
}

INT MemberPage::Resize()
{
    HWND page = m_record.m_hwnd;
    HWND parentWindow = GetParent(page);
    RECT parentClient{};
    if (!page || !GetClientRect(parentWindow, &parentClient))
        return 0;
    MemberMapEvaluator* parentRecord = m_record.m_parented ? RecordOf(parentWindow) : nullptr;
    // An outer page first lets its inline pages fit themselves; an inline page does not pass the
    // call on.
    if (!m_record.m_parented)
        for (Evaluator* inlinePage : m_record.m_inlinePages)
            inlinePage->Resize(0, 0);
    if (parentRecord) {
        RECT room{};
        parentRecord->GetWindowRect(&room);
        // With a parent 600 wide the page spans 5 to 595 and the strip repainted below spans 590
        // to 600, across its right edge. The width does not go below 280.
        const INT width = std::max<INT>(room.right, 290);
        const RECT now = RectIn(page, parentWindow);
        const INT top = now.top;
        const INT height = std::min<INT>(GetWindowHeight() + 35, room.bottom);
        // A page that already has its place is not moved again: its own WM_SIZE would run this anew.
        if (now.left != 5 || now.right - now.left != width - 10 || now.bottom - now.top != height)
            SetWindowPos(page, nullptr, 5, top, width - 10, height, SWP_NOZORDER | SWP_DEFERERASE);
        const INT right = 5 + width - 10;
        RECT strip{right - 5, top, right + 5, top + height};
        RedrawWindow(parentWindow, &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    // Read only after the page has been moved, because ControlWidth measures up to its new right
    // edge.
    RECT screen{};
    ::GetWindowRect(page, &screen);
    for (auto& [name, member] : m_record.GetMemberMap().Index()) {
        if (!IsStretched(member.m_kind) || !member.m_control)
            continue;
        SetWindowPos(member.m_control, nullptr, 0, 0, ControlWidth(screen, member.m_control), ValueHeight,
                     SWP_NOMOVE | SWP_NOZORDER);
        // The extra control hangs on the right end of the value control, so it is placed after
        // that one has its new width.
        if (member.m_extraControl) {
            const RECT control = RectIn(member.m_control, page);
            SetWindowPos(member.m_extraControl, nullptr, control.right + 2, control.bottom - 14, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
        }
    }
    RECT client{};
    GetClientRect(page, &client);
    for (HWND separator : m_record.m_separators)
        SetWindowPos(separator, nullptr, 0, 0, std::max<INT>(client.right - 10, 280), 4, SWP_NOMOVE | SWP_NOZORDER);
    UpdateScrollBar();

    MoveList list, parentList;
    SnapshotChildren(page, list);
    if (parentRecord)
        SnapshotChildren(parentWindow, parentList);
    for (auto& [button, toggle] : m_record.m_helpToggles) {
        auto* box = reinterpret_cast<InfoBox*>(GetWindowLongPtrA(toggle.helpBox, GWLP_USERDATA));
        if (!box)
            continue;
        const RECT old = RectIn(toggle.helpBox, page);
        const INT width = std::max<INT>(client.right, 280) - 20;
        // The new width is set with the old height first, so that RequiredHeight is asked of a box
        // that already has its final width.
        SetWindowPos(toggle.helpBox, nullptr, 0, 0, width, old.bottom - old.top, SWP_NOMOVE | SWP_NOZORDER);
        const INT height = box->RequiredHeight();
        SetWindowPos(toggle.helpBox, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        const INT delta = height - (old.bottom - old.top);
        // A collapsed box takes its new size too, ready for the next toggle, but moves nothing. An
        // open box growing from 60 to 75 pushes the windows below it down by 15.
        if (delta == 0 || !toggle.expanded)
            continue;
        ShiftWindowsBelow(list, old.bottom + 5, delta);
        if (parentRecord) {
            POINT bottom{0, old.bottom};
            MapWindowPoints(page, parentWindow, &bottom, 1);
            MemberPage(*parentRecord).ShiftWindowsBelow(parentList, bottom.y, delta);
            // Posted because the parent's Resize calls this one directly. The exchange ends once
            // the heights have settled, since a delta of 0 leaves the loop before this line.
            PostMessageA(parentWindow, WM_SIZE, 0, 0);
        }
    }
    if (parentRecord)
        ApplyMoveList(parentList);
    ApplyMoveList(list);
    if (RootWindow* root = Root())
        root->PlaceHeaderButton();
    return 0;
}
