/*
 * Reacts to a control's focus and paste messages, then hands every message, handled or not, to the
 * previous procedure. The page's dialog user data gives the evaluator and that gives the root
 * window; when either is missing the message is only forwarded. On keyboard focus the page scrolls
 * first and the balloon is placed after it, because scrolling can move the control it points at.
 */
#include "ssh2/tallowin/pages/PageControlHook.h"

#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/pages/RootWindow.h"

namespace {

bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// The window to bring into view for a control: the help box of its member while that is expanded.
HWND PartToShow(MemberMapEvaluator& record, HWND control)
{
    switch (GetDlgCtrlID(control)) {
    case IdEdit:
    case IdComboBox:
    case IdAddress:
    case IdCheckBox:
    case IdPasswordEdit:
    case IdHelpToggle:
        break;
    default:
        return control;
    }
    // Only the ids above get this far, so the user data of other controls is not read as a
    // MemberInfo.
    const auto* member = reinterpret_cast<const MemberInfo*>(GetWindowLongPtrA(control, GWLP_USERDATA));
    if (!member || !member->m_helpButton)
        return control;
    auto toggle = record.m_helpToggles.find(member->m_helpButton);
    return toggle != record.m_helpToggles.end() && toggle->second.expanded ? toggle->second.helpBox : control;
}

} // namespace

LRESULT PageControlHook::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* evaluator = reinterpret_cast<Evaluator*>(GetWindowLongPtrA(m_page, DWLP_USER));
    RootWindow* root = evaluator ? RootWindowOf(*evaluator) : nullptr;
    if (root) {
        // A focus change without Enter or Tab held down, such as a mouse click, scrolls nothing.
        if (message == WM_SETFOCUS && GetFocus() == window && (KeyDown(VK_RETURN) || KeyDown(VK_TAB))) {
            if (MemberMapEvaluator* record = MemberPage::RecordOf(m_page))
                MemberPage(*record).ScrollIntoView(PartToShow(*record, window));
            if (root->m_balloonControl)
                root->PositionBalloonTip(root->m_balloonControl);
        } else if (message == WM_PASTE) {
            root->MarkModified();
        }
    }
    return CallPrevious(window, message, wParam, lParam);
}
