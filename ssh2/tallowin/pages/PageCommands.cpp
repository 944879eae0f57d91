// The commands of the member pages: edits read back while typed and when left, combo selections,
// check boxes, links to nested pages and to members with windows of their own, file and folder
// browsing, value lists filled from their expression with completion while typing, help toggles,
// Load Defaults, and the enable conditions and link summaries.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/dialogs/ConfirmDefaultSet.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/ValueListCombo.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "ssh2/tallowin/support/ScopeGuard.h"
#include "ssh2/tallowin/support/window/IpAddressField.h"
#include "ssh2/tallowin/support/window/SecureEdit.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cryptopp/cryptlib.h>

#include <optional>

namespace {

constexpr DWORD BrowseFile = 1;
constexpr DWORD BrowseFolder = 2;
constexpr WORD ValueListNotification = 0;  // the id of the EN_KILLFOCUS a ValueListCombo posts

std::u16string ControlText(HWND control)
{
    cpstring text(GetACP());
    ReadWindowText(control, text);
    return BytesToWideAnsi(std::string(text));
}

// The member whose value control the window is.
MemberInfo* MemberOfControl(MemberMapEvaluator& record, HWND window)
{
    if (!window)
        return nullptr;
    for (auto& [name, member] : record.GetMemberMap().Index())
        if (member.m_control == window)
            return &member;
    return nullptr;
}

bool IsNewWindowsFamily()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

std::optional<std::string> BrowseForFile(HWND page)
{
    char path[MAX_PATH] = {};
    char title[256] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = IsNewWindowsFamily() ? sizeof dialog : OPENFILENAME_SIZE_VERSION_400;
    dialog.hwndOwner = page;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof title;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    if (!GetOpenFileNameA(&dialog))
        return std::nullopt;
    return std::string(path);
}

std::optional<std::string> BrowseForFolder(HWND page, const MemberInfo& member)
{
    const std::string title = WideAnsi(member.CaptionOrName());
    char displayName[MAX_PATH + 1] = {};
    BROWSEINFOA browse{};
    browse.hwndOwner = page;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&browse);
    ScopeGuard<void, LPVOID> freeItem(CoTaskMemFree, item);
    char path[MAX_PATH + 1] = {};
    if (!item || !SHGetPathFromIDListA(item, path))
        return std::nullopt;
    return std::string(path);
}

// Lines of a value-list answer: leading blanks and line breaks skipped, each line up to the next
// line break; text after the last line break is not a line.
std::vector<std::u16string> ValueListLines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::size_t at = 0;
    for (;;) {
        at = text.find_first_not_of(u" \t\r\n", at);
        if (at == std::u16string::npos)
            break;
        const std::size_t end = text.find_first_of(u"\r\n", at);
        if (end == std::u16string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::u16string Evaluate(RootEvaluator& root, const std::u16string& expression)
{
    ExpressionResult result;
    root.EvaluateExpression(expression, result, RootEvaluator::QueryContext);
    std::u16string text;
    result.ToString(text, false);
    return text;
}

// The combo's list anew from the member's value-list expression: each line of its answer is itself
// evaluated and its text listed.
void RefillValueList(const MemberMapEvaluator& record, const MemberInfo& member, HWND combo)
{
    auto* root = reinterpret_cast<RootEvaluator*>(record.m_rootCookie);
    if (!root)
        return;
    member.m_valueList->Reset();
    for (const std::u16string& line : ValueListLines(Evaluate(*root, member.m_restrictedValues)))
        member.m_valueList->AddItem(WideAnsi(Evaluate(*root, line)));
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

// Completion while a key types text: the first listed value that begins with the text is selected in
// the open list and its remaining characters selected in the edit.
void CompleteTypedText(const MemberInfo& member, HWND combo)
{
    ValueListCombo& values = *member.m_valueList;
    const std::string text = WideAnsi(ControlText(combo));
    if (text.empty()) {
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        values.MatchTypedText(false);
        return;
    }
    if (!values.m_typed) {
        values.MatchTypedText(false);
        return;
    }
    DWORD start = 0, end = 0;
    const bool selectionRead = SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                                            reinterpret_cast<LPARAM>(&end)) != CB_ERR;
    static const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    if (SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) ==
        CB_ERR) {
        SetWindowTextA(combo, text.c_str());
        if (selectionRead)
            SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    }
    if (selectionRead && end < text.size())
        SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    else
        SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, -1));
    values.MatchTypedText(false);
}

bool HasValueList(const MemberInfo& member)
{
    return !member.m_restrictedValues.empty() && member.m_valueList;
}

void MarkModified(RootWindow* root)
{
    if (root)
        root->MarkModified();
}

// A browse link: the chosen path becomes the control's text and is read back as final input.
void Browse(MemberPage& page, HWND pageWindow, MemberInfo& member)
{
    std::optional<std::string> path;
    if (member.m_options == BrowseFile)
        path = BrowseForFile(pageWindow);
    else if (member.m_options == BrowseFolder)
        path = BrowseForFolder(pageWindow, member);
    if (!path || !member.m_control)
        return;
    SetWindowTextA(member.m_control, path->c_str());
    page.StoreControlText(true, member, BytesToWideAnsi(*path), member.m_control);
    MarkModified(page.Root());
}

// A nested record's page is selected in the tree, which takes the focus; a member with a window of
// its own (password, client keys, event list) opens it; otherwise the link browses.
void FollowLink(MemberPage& page, HWND pageWindow, HWND link)
{
    MemberMapEvaluator& record = page.Record();
    RootWindow* root = page.Root();
    const auto nested = record.m_nestedLinks.find(link);
    if (nested == record.m_nestedLinks.end()) {
        for (auto& [name, member] : record.GetMemberMap().Index())
            if (member.m_extraControl == link) {
                Browse(page, pageWindow, member);
                break;
            }
        return;
    }
    Evaluator& target = *nested->second;
    if (!target.HasOwnWindow()) {
        if (root && root->m_navigationTree) {
            SendMessageA(root->m_navigationTree, TVM_SELECTITEM, TVGN_CARET,
                         reinterpret_cast<LPARAM>(target.m_treeItem));
            PostMessageA(root->m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(root->m_navigationTree), TRUE);
        }
        return;
    }
    try {
        target.Show();
    } catch (const CryptoPP::Exception& error) {
        MessageBoxA(nullptr, WideAnsi(Utf8TextToWide(error.what())).c_str(), nullptr, MB_ICONERROR);
    }
    page.UpdateControlStates();
}

} // namespace

INT MemberPage::OnCommand(HWND page, WPARAM wParam, LPARAM lParam)
{
    HWND window = reinterpret_cast<HWND>(lParam);
    const WORD code = HIWORD(wParam);
    const WORD id = LOWORD(wParam);
    RootWindow* root = Root();
    if (window && window == m_record.m_allHelpLink) {
        ToggleAllHelp();
        return 0;
    }
    MemberInfo* member = MemberOfControl(m_record, window);
    // The address field's octet edits report their focus and text through the field: they stand for
    // its member.
    if (!member && window && (code == EN_SETFOCUS || code == EN_KILLFOCUS || code == EN_CHANGE) && id == IdAddress)
        if ((member = MemberOfControl(m_record, GetParent(window))))
            window = GetParent(window);
    switch (code) {
    case EN_CHANGE:
        if (!member)
            return 0;
        // Texts the program sets (the control without the focus) are not read back; a text the user
        // changed marks the settings modified, however it was changed (typed, pasted, dropped). An
        // address is read when its field is left.
        if (id == IdAddress ? IsChild(window, GetFocus()) : GetFocus() == window) {
            if (id != IdAddress)
                StoreControlText(false, *member, ControlText(window), window);
            MarkModified(root);
        }
        UpdateControlStates();
        return 0;
    case EN_KILLFOCUS: {
        if (root)
            root->HideBalloonTip();
        if (!member)
            return 0;
        // Leaving a control marks the settings modified only when that changed the value; passing
        // through it changes nothing (an edit's own changes are marked as they are made).
        bool changed = false;
        if (id == IdAddress && member->m_word32) {
            const DWORD before = *member->m_word32;
            SendMessageA(window, IPM_GETADDRESS_VALUE, reinterpret_cast<WPARAM>(member->m_word32), 0);
            changed = *member->m_word32 != before;
            m_record.OnMembersChanged();
        } else if (id == IdPasswordEdit && member->m_crypt) {
            if (SecureEdit_GetRecrypted(window, member->m_crypt))
                m_record.OnMembersChanged();
        } else if (id == IdEdit || id == ValueListNotification) {
            const std::u16string before = StoredValueText(*member);
            StoreControlText(true, *member, ControlText(window), window);
            changed = StoredValueText(*member) != before;
        }
        UpdateControlStates();
        if (changed)
            MarkModified(root);
        return 0;
    }
    case BN_CLICKED:
        if (id == IdLink) {
            FollowLink(*this, page, window);
            return 0;
        }
        if (id == IdCheckBox && member && member->m_bool) {
            // Stored unchecked; the final check on OK applies the member's validators.
            *member->m_bool = (SendMessageA(window, BM_GETSTATE, 0, 0) & BST_CHECKED) != 0;
            m_record.OnMembersChanged();
            MarkModified(root);
            UpdateControlStates();
            return 0;
        }
        return 1;
    case CBN_SELCHANGE:
        if (root)
            root->HideBalloonTip();
        MarkModified(root);
        if (member && HasValueList(*member))
            member->m_valueList->MatchTypedText(false);
        if (member && (member->m_kind == KindWord32Enum || member->m_kind == KindByteEnum)) {
            const auto positions = m_record.m_enumCombos.find(window);
            const auto index = static_cast<INT>(SendMessageA(window, CB_GETCURSEL, 0, 0));
            if (positions != m_record.m_enumCombos.end())
                if (const auto value = positions->second.find(index); value != positions->second.end())
                    StoreControlText(true, *member, DecimalText(value->second), window);
        }
        UpdateControlStates();
        return 0;
    case CBN_SETFOCUS:
    case CBN_DROPDOWN:
        if (member && HasValueList(*member))
            RefillValueList(m_record, *member, window);
        return 0;
    case CBN_EDITUPDATE:
        if (id == IdComboBox && member && HasValueList(*member))
            CompleteTypedText(*member, window);
        return 0;
    default:
        return 1;
    }
}

void MemberPage::OnHelpToggled(HWND button)
{
    auto toggle = m_record.m_helpToggles.find(button);
    if (toggle == m_record.m_helpToggles.end())
        return;
    ToggleHelp(toggle->second);
    // The controls may have moved under the balloon.
    if (RootWindow* root = Root(); root && root->m_balloonTip && root->m_balloonControl)
        root->PositionBalloonTip(root->m_balloonControl);
}

bool MemberPage::OnEnterKey()
{
    const bool inPage = m_record.m_hwnd && IsChild(m_record.m_hwnd, GetFocus());
    if (inPage)
        PostMessageA(m_record.m_hwnd, WM_NEXTDLGCTL, 0, 0);
    return inPage;
}

void MemberPage::OnLoadDefaults()
{
    RootWindow* root = Root();
    MessageBeep(MB_ICONQUESTION);
    if (ConfirmDefaultSet(m_record, root ? root->m_instance : nullptr) != IDOK)
        return;
    m_record.RefreshControls(m_record.m_resetDescendants ? 2 : 1);
    m_record.OnMembersChanged();
    MarkModified(root);
}

// Each member is enabled while its condition holds (on an inline page without condition: while the
// page is); a nested member passes that on to its page, and its summary text follows its evaluator.
void MemberPage::UpdateControlStates()
{
    RootWindow* root = Root();
    if (!root || !root->m_enabled)
        return;
    for (auto& [name, member] : m_record.GetMemberMap().Index()) {
        Evaluator* nested = member.m_kind == KindNested ? member.m_nested : nullptr;
        if (member.m_condition.Get() || m_record.m_parented) {
            const bool enabled =
                member.m_condition.Get() ? member.m_condition->EvaluateChain(member) : m_record.m_visible;
            for (HWND window : {member.m_label, member.m_control, member.m_extraControl})
                if (window)
                    EnableWindow(window, enabled);
            if (nested) {
                nested->m_visible = enabled;
                InvalidateRect(root->m_navigationTree, nullptr, TRUE);
            }
        }
        // An inline page's own conditions follow its members whether or not its row has a condition.
        if (nested && nested->m_parented && nested->m_hwnd)
            nested->UpdateControlStates();
        if (nested && member.m_extraControl && !nested->m_parented) {
            const std::string summary = WideAnsi(nested->Summary());
            SetWindowTextA(member.m_extraControl, summary.c_str());
            const SIZE extent = MeasureText(summary, member.m_extraControl, m_record.m_font);
            SetWindowPos(member.m_extraControl, nullptr, 0, 0, extent.cx + 10, extent.cy, SWP_NOMOVE | SWP_NOZORDER);
        }
    }
}
