/*
 * Restricts a combo's edit field to listed values. Gaining focus records the current text as
 * accepted; losing it either accepts a match or restores that text, and both outcomes notify the
 * page. Attach must come first, as it supplies the window handles.
 */
#include "ssh2/tallowin/pages/ValueListCombo.h"

namespace {

std::string TextOf(HWND window)
{
    // One extra byte holds the terminator: "abc" needs 4, and the resize below trims back to 3.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

void ValueListCombo::Attach(HWND edit)
{
    m_edit = edit;
    m_combo = GetParent(edit);
}

void ValueListCombo::AddItem(const std::string& text)
{
    m_values.push_back(text);
    SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ValueListCombo::Reset()
{
    // Saved first and written back last, so emptying the list cannot cost the field its text.
    const std::string text = TextOf(m_edit);
    m_values.clear();
    // Entry 0 goes until none is left; a failed delete ends the loop, which would otherwise spin
    // forever.
    while (SendMessageA(m_combo, CB_GETCOUNT, 0, 0) > 0)
        if (SendMessageA(m_combo, CB_DELETESTRING, 0, 0) == CB_ERR)
            break;
    SetWindowTextA(m_edit, text.c_str());
}

void ValueListCombo::TellPage()
{
    // Posted, so the page reacts only after the current message is done.
    PostMessageA(GetParent(m_combo), WM_COMMAND, MAKEWPARAM(0, EN_KILLFOCUS), reinterpret_cast<LPARAM>(m_combo));
}

void ValueListCombo::MatchTypedText(bool restore)
{
    const std::string text = TextOf(m_edit);
    bool matched = false;
    for (const std::string& value : m_values) {
        if (value == text) {
            m_acceptedText = value;
            matched = true;
        }
    }
    if (matched) {
        TellPage();
    } else if (restore) {
        SetWindowTextA(m_edit, m_acceptedText.c_str());
        TellPage();
    }
}

LRESULT ValueListCombo::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        m_acceptedText = TextOf(window);
        break;
    case WM_KILLFOCUS:
        MatchTypedText(true);
        break;
    case WM_KEYDOWN:
        m_typed = wParam == VK_DELETE || wParam == VK_BACK ? 0 : 1;
        break;
    default:
        break;
    }
    return CallPrevious(window, message, wParam, lParam);
}
