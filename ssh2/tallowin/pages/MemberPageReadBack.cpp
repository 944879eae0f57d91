// Reading the member controls back into the record, with their checks.
#include "ssh2/tallowin/pages/MemberPage.h"

bool MemberPage::StoreControlText(bool, MemberInfo&, const std::u16string&, HWND)
{
    return false;
}

bool MemberPage::StoreCheckState(bool, MemberInfo&, bool, HWND)
{
    return true;
}

bool MemberPage::CommitControls()
{
    return true;
}
