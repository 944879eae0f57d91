// The commands of the member pages.
#include "ssh2/tallowin/pages/MemberPage.h"

// Sends the link for all help texts to ToggleAllHelp and a single help button to its own toggle;
// other commands give 1 and unknown buttons are ignored.
INT MemberPage::OnCommand(HWND, WPARAM, LPARAM lParam)
{
    // The null test keeps a command without a control window from matching a page that has no such
    // link.
    if (reinterpret_cast<HWND>(lParam) == m_record.m_allHelpLink && m_record.m_allHelpLink) {
        ToggleAllHelp();
        return 0;
    }
    return 1;
}

void MemberPage::OnHelpToggled(HWND button)
{
    auto toggle = m_record.m_helpToggles.find(button);
    if (toggle != m_record.m_helpToggles.end())
        ToggleHelp(toggle->second);
}

bool MemberPage::OnEnterKey()
{
    return false;
}

void MemberPage::OnLoadDefaults() {}

void MemberPage::UpdateControlStates() {}
