// The key details dialog ("Edit public Key") of the selected row of the key list window.
#include "ssh2/tallowin/ownwindows/ClientKeysWindow.h"

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/ownwindows/KeyListControls.h"
#include "ssh2/tallowin/ownwindows/OwnWindowFrame.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/HyperlinkControl.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>

#include <string>

namespace {

// The six text controls must keep consecutive ids, because FillEditDialog reaches them as kSlotId
// + i, in the order of its texts.
enum : int {
    kCloseId = 2000,
    kModifyId = 2001,
    kSlotId = 2002,  // then algorithm, size, MD5, Bubble Babble and comment up to 2007
    kCommentId = 2007,
    kShowNextId = 2008,
};

// The row must be a valid index into m_keys, as nothing is checked here. Rows count from 0 but are
// shown from 1, so row 0 appears as "1".
void FillEditDialog(HWND dialog, const ClientKeys& keys, int row)
{
    const ClientKey& key = keys.m_keys[row];
    const std::string texts[] = {std::to_string(row + 1),         key.GetAlgorithm(),
                                 std::to_string(key.GetSizeInBits()), key.GetMd5Fingerprint(),
                                 key.GetBubbleBabble(),           Utf8ToAnsi(key.GetComment())};
    for (int i = 0; i < 6; ++i)
        SetDlgItemTextA(dialog, kSlotId + i, texts[i].c_str());
    // Comes after the texts, since setting an edit control's text sends EN_CHANGE; a freshly shown
    // key has nothing to store yet.
    EnableWindow(GetDlgItem(dialog, kModifyId), FALSE);
}

void RequireContent(HWND dialog)
{
    for (int id : {2002, 2003, 2004, 2005, 2006, 2007, 2000, 2001, 2008})
        if (!GetDlgItem(dialog, id))
            RaiseWindowError("Error creating dialog content", "GetDlgItem");
}

// Steps to the following row and wraps at the end: with 3 rows, row 1 leads to 2, and row 2 leads
// to 0 because 3 < 3 fails.
void ShowNextKey(HWND dialog, const ClientKeys& keys, const KeyListControls& controls)
{
    const int row = GetSelectedKey(controls, keys);
    const int rows = ListView_GetItemCount(controls.listView);
    const int next = row + 1 < rows ? row + 1 : 0;
    // Index -1 addresses all rows. Without this clearing, going from row 0 to row 1 would leave
    // both selected, and GetSelectedKey, which takes the first, would still give 0.
    ListView_SetItemState(controls.listView, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(controls.listView, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    FillEditDialog(dialog, keys, GetSelectedKey(controls, keys));
}

// Stores the edited comment in the key as UTF-8, while the list row and the details below the list
// get ANSI text. The root is marked modified so that the change can be kept.
void ModifyComment(HWND dialog, ClientKeys& keys, KeyListControls& controls)
{
    const int row = GetSelectedKey(controls, keys);
    ClientKey& key = keys.m_keys[row];
    std::string comment = WindowTextOf(GetDlgItem(dialog, kCommentId));
    key.SetComment(AnsiToUtf8(comment));
    ListView_SetItemText(controls.listView, row, 5, comment.data());
    FillDetails(controls, key, keys.m_font);
    MarkRootModified(keys);
    EnableWindow(GetDlgItem(dialog, kModifyId), FALSE);
    // The focus would otherwise stay on the button that was just disabled, and the keyboard would
    // stop working in the dialog.
    SetFocus(GetDlgItem(dialog, kCloseId));
}

INT_PTR CALLBACK EditKeyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to a ClientKeys");
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        const auto& keys = *reinterpret_cast<const ClientKeys*>(lParam);
        RequireContent(dialog);
        const KeyListControls* controls = KeyListOf(keys);
        if (!controls)
            RaiseWindowError("Could not find the specified key", "ListView_GetNextItem");
        FillEditDialog(dialog, keys, GetSelectedKey(*controls, keys));
        auto* link = new HyperlinkControl;
        link->Reset();
        SubclassWindow(GetDlgItem(dialog, kShowNextId), RefPtr<SubclassHandler>(link));
        CenterWindow(dialog, CenterOnParent);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG find no pointer here and leave through the FALSE
    // below.
    auto* keys = reinterpret_cast<ClientKeys*>(GetWindowLongPtrA(dialog, DWLP_USER));
    KeyListControls* controls = keys ? KeyListOf(*keys) : nullptr;
    if (message != WM_COMMAND || !controls)
        return FALSE;
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The focus test tells typing from text set by the program: only a change in the edit control
    // that has the focus enables the modify button.
    if (id == kCommentId && code == EN_CHANGE && GetFocus() == reinterpret_cast<HWND>(lParam)) {
        EnableWindow(GetDlgItem(dialog, kModifyId), TRUE);
    } else if (code == BN_CLICKED && id == kShowNextId) {
        ShowNextKey(dialog, *keys, *controls);
    } else if (code == BN_CLICKED && id == kModifyId) {
        // ModifyComment looks up the selected row again, so the list's selection decides which key
        // is changed.
        ModifyComment(dialog, *keys, *controls);
    } else if (code == BN_CLICKED && (id == kCloseId || id == IDCANCEL)) {
        EndDialog(dialog, id);
    } else {
        return FALSE;
    }
    return TRUE;
}

} // namespace

void ShowEditDialog(ClientKeys& keys)
{
    // Template 0 belongs to the list window itself and template 1 to this dialog, so two are
    // needed.
    if (keys.m_windowTemplates.size() < 2)
        return;
    // EditKeyProc casts the parameter back to ClientKeys*, so exactly that pointer type must be
    // passed, not an Evaluator* as RunOwnWindow does.
    RunTemplateModal(OwnerInstance(keys), keys.m_windowTemplates[1], keys.m_hwnd, EditKeyProc,
                     reinterpret_cast<LPARAM>(&keys));
}
