// Expanding and collapsing the help boxes of a page, one at a time or all at once, and moving the
// windows below them, across the border between an inline page and its parent page.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/pages/InfoBox.h"

namespace {

RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    // GetWindowRect answers in screen coordinates; the null source window stands for the screen,
    // and the count of 2 maps both corners of the rectangle at once.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

InfoBox* InfoBoxOf(HWND box)
{
    // Null covers both a missing window and a window with no InfoBox in its user data; the callers
    // change nothing for such a box.
    return box ? reinterpret_cast<InfoBox*>(GetWindowLongPtrA(box, GWLP_USERDATA)) : nullptr;
}

INT HeightOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// The y of a point below the button in the parent page's client coordinates.
INT BelowInParent(HWND page, const RECT& button)
{
    // The same 5 pixel gap as in ShiftForHelp, so the parent's windows are divided at the height
    // where the help box starts.
    POINT point{0, button.bottom + 5};
    MapWindowPoints(page, GetParent(page), &point, 1);
    return point.y;
}

} // namespace

// Windows are chosen by where they stand on screen now, but only their recorded places change.
// Several shifts can therefore add up in one list before ApplyMoveList moves anything: two boxes
// opened above a window with deltas 80 and 60 leave it recorded 140 lower. The content height
// follows even when no window lies below y.
void MemberPage::ShiftWindowsBelow(MoveList& list, INT y, INT delta)
{
    for (auto& [window, recorded] : list)
        if (RectIn(window, m_record.m_hwnd).top > y)
            OffsetRect(&recorded, 0, delta);
    m_record.m_contentBottom += delta;
}

void MemberPage::ShiftForHelp(MoveList& list, MemberMapEvaluator::HelpToggle& toggle, INT delta)
{
    const RECT button = RectIn(toggle.button, m_record.m_hwnd);
    // An entry already in the list is kept by emplace, so this is the button's planned place, with
    // the shifts of boxes toggled earlier, while button is its present one.
    const RECT recordedButton = list.emplace(toggle.button, button).first->second;
    for (auto& [window, recorded] : list)
        if (RectIn(window, m_record.m_hwnd).top > button.bottom + 5)
            OffsetRect(&recorded, 0, delta);
    RECT& box = list.emplace(toggle.helpBox, RectIn(toggle.helpBox, m_record.m_hwnd)).first->second;
    const INT height = HeightOf(toggle.helpBox);
    // The box hangs from the planned place of its button: a button ending at 100 and already
    // shifted by 80 puts a 60 high box at 185 to 245.
    box.top = recordedButton.bottom + 5;
    box.bottom = box.top + height;
    m_record.m_contentBottom += delta;
}

void MemberPage::ToggleHelp(MemberMapEvaluator::HelpToggle& toggle)
{
    if (!InfoBoxOf(toggle.helpBox))
        return;
    toggle.expanded = !toggle.expanded;
    const RECT button = RectIn(toggle.button, m_record.m_hwnd);
    const INT height = HeightOf(toggle.helpBox);
    // The flag has been flipped by now, so it names the new state. A 60 high box moves the windows
    // by 80 when it opens and by -80 when it closes, which cancel out while the height stays the
    // same.
    const INT delta = toggle.expanded ? height + 20 : -(height + 20);
    MoveList list;
    SnapshotChildren(m_record.m_hwnd, list);
    // A closing box is hidden before the windows below move up over its place; an opening one is
    // shown only after they have made room.
    if (!toggle.expanded)
        ShowWindow(toggle.helpBox, SW_HIDE);
    HWND parentPage = GetParent(m_record.m_hwnd);
    if (m_record.m_parented) {
        if (MemberMapEvaluator* parent = RecordOf(parentPage)) {
            MoveList parentList;
            SnapshotChildren(parentPage, parentList);
            MemberPage(*parent).ShiftWindowsBelow(parentList, BelowInParent(m_record.m_hwnd, button), delta);
            ApplyMoveList(parentList);
        }
    }
    ShiftForHelp(list, toggle, delta);
    ApplyMoveList(list);
    if (toggle.expanded)
        ShowWindow(toggle.helpBox, SW_SHOW);
    PostLayout();
}

// Plans the moves without carrying them out: those of this page are returned, those of the
// parent's windows are added to parentList, and the caller applies both.
MoveList MemberPage::SetAllHelp(MoveList& parentList, bool allExpanded)
{
    MoveList list;
    SnapshotChildren(m_record.m_hwnd, list);
    MemberMapEvaluator* parent = m_record.m_parented ? RecordOf(GetParent(m_record.m_hwnd)) : nullptr;
    for (auto& [button, toggle] : m_record.m_helpToggles) {
        if (!InfoBoxOf(toggle.helpBox))
            return list;
        // allExpanded is the state being left, so a box already in the other state is passed over
        // and its space is not counted twice.
        if (allExpanded != toggle.expanded)
            continue;
        const INT height = HeightOf(toggle.helpBox);
        // Unlike in ToggleHelp the flag still holds the old state here, hence the opposite signs.
        const INT delta = toggle.expanded ? -(height + 20) : height + 20;
        const RECT present = RectIn(button, m_record.m_hwnd);
        ShiftForHelp(list, toggle, delta);
        SendMessageA(button, BM_SETSTATE, TRUE, 1);
        toggle.expanded = !toggle.expanded;
        if (parent)
            MemberPage(*parent).ShiftWindowsBelow(parentList, BelowInParent(m_record.m_hwnd, present), delta);
    }
    return list;
}

void MemberPage::ApplyHelpVisibility()
{
    for (auto& [button, toggle] : m_record.m_helpToggles) {
        SendMessageA(button, WM_KILLFOCUS, 0, 0);
        ShowWindow(toggle.helpBox, toggle.expanded ? SW_SHOW : SW_HIDE);
    }
}

void MemberPage::ToggleAllHelp()
{
    const bool collapsing = m_record.m_allHelpExpanded;
    MoveList none;
    MoveList list = SetAllHelp(none, collapsing);
    auto apply = [collapsing](MemberPage page, const MoveList& moves) {
        if (collapsing) {
            page.ApplyHelpVisibility();
            ApplyMoveList(moves);
        } else {
            ApplyMoveList(moves);
            page.ApplyHelpVisibility();
        }
    };
    // Each inline page adds its shifts of this page's windows to list. This page must stay unmoved
    // until the loop ends, because the shifts are worked out from present window positions.
    for (Evaluator* inlinePage : m_record.m_inlinePages) {
        auto* sub = dynamic_cast<MemberMapEvaluator*>(inlinePage);
        if (!sub)
            continue;
        MemberPage page(*sub);
        apply(page, page.SetAllHelp(list, collapsing));
    }
    apply(*this, list);
    SetAllHelpExpanded(!collapsing);
    PostLayout();
}

void MemberPage::PostLayout()
{
    // Posted rather than sent, so that Resize runs after the current handler is done and sets the
    // scroll range from the new content height.
    PostMessageA(m_record.m_parented ? GetParent(m_record.m_hwnd) : m_record.m_hwnd, WM_SIZE, 0, 0);
    PostMessageA(m_record.m_hwnd, WM_SIZE, 0, 0);
}
