/*
 * Runs the modal window that lists a member's public keys and handles its buttons, its list view
 * and its layout. CreatePage() or, failing that, Show() builds two templates, the list window
 * first and the details dialog second. Show() then runs the list window, whose messages go through
 * KeyListProc() to OwnWindowProc(), with InitDialog() for the setup. InitDialog() opens a
 * KeyListControls record that the handlers look up through KeyListOf(); without a record they do
 * nothing. List rows and m_keys are matched by position, so whatever removes a row must remove the
 * key at the same position.
 */
#include "ssh2/tallowin/ownwindows/ClientKeysWindow.h"

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/ownwindows/KeyListControls.h"
#include "ssh2/tallowin/ownwindows/OwnWindowFrame.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>

#include <algorithm>

namespace {

// InitDialog() finds the controls by these ids and OnCommand() tells the buttons apart by them, so
// they must be unique within the window. kNoId marks text that is not looked up.
enum : WORD {
    kListViewId = 1000,
    kEditId = 1001,
    kRemoveId = 1002,
    kRemoveAllId = 1003,
    kCloseId = 1004,
    kImportId = 1005,
    kFirstLabelId = 1006,  // labels and values alternate up to 1011
    kNoId = 0xFFFF,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP;

// The cast is unchecked and relies on the evaluator being one that Handles() accepts.
ClientKeys& AsClientKeys(Evaluator& evaluator)
{
    return static_cast<ClientKeys&>(evaluator);
}

// Several buttons share one position here because Resize() gives them their real places. The three
// labels start hidden, without WS_VISIBLE, until ShowDetails() decides about them.
std::vector<BYTE> BuildListTemplate(const cpstring& caption)
{
    DialogTemplate dialog = OwnWindowTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX |
                                                  DS_MODALFRAME | WS_CLIPCHILDREN,
                                              500, 250, 8, "MS Sans Serif", caption);
    AddTemplateItem(dialog, "Static", "You have imported the following public keys:", kChild, 0, 7, 7, 160, 8, kNoId);
    AddTemplateItem(dialog, "SysListView32", "",
                    kButton | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE, 10,
                    22, 210, 54, kListViewId);
    AddTemplateItem(dialog, "Button", "Import", kButton, 0, 5, 59, 55, 14, kImportId);
    AddTemplateItem(dialog, "Button", "Remove", kButton, 0, 5, 59, 55, 14, kRemoveId);
    AddTemplateItem(dialog, "Button", "Edit", kButton | WS_DISABLED, 0, 5, 39, 55, 14, kEditId);
    AddTemplateItem(dialog, "Button", "Remove all", kButton, 0, 5, 59, 55, 14, kRemoveAllId);
    AddTemplateItem(dialog, "Button", "Close", kButton, 0, 5, 59, 55, 14, kCloseId);
    const char* labels[] = {"MD5 fingerprint:", "Bubble-Babble:", "Comment:"};
    // Label and value ids go up in pairs: i = 0 gives 1006 and 1007, i = 2 gives 1010 and 1011.
    // InitDialog() uses the same formula to find them.
    for (WORD i = 0; i < 3; ++i) {
        AddTemplateItem(dialog, "Static", labels[i], WS_CHILD, 0, 7, 220 + 10 * i, 55, 8, kFirstLabelId + 2 * i);
        AddTemplateItem(dialog, "Static", "", kChild, 0, 62, 220 + 10 * i, 55, 8, kFirstLabelId + 2 * i + 1);
    }
    return SerializeTemplate(dialog);
}

std::vector<BYTE> BuildDetailsTemplate()
{
    // The caption's length, 15, is passed by hand and must be changed together with the text.
    DialogTemplate dialog = OwnWindowTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 208, 154, 9,
                                              "MS Sans Serif", cpstring("Edit public Key", 15, CP_ACP));
    AddTemplateItem(dialog, "Static", "Slot", kChild, 0, 7, 7, 60, 8, kNoId);
    AddTemplateItem(dialog, "Static", "Algorithm", kChild, 0, 74, 7, 60, 8, kNoId);
    AddTemplateItem(dialog, "Static", "Size", kChild, 0, 141, 7, 60, 8, kNoId);
    AddTemplateItem(dialog, "Static", "MD5 fingerprint", kChild, 0, 7, 35, 55, 8, kNoId);
    AddTemplateItem(dialog, "Static", "Bubble babble", kChild, 0, 7, 63, 55, 8, kNoId);
    AddTemplateItem(dialog, "Static", "Comment", kChild, 0, 7, 97, 55, 8, kNoId);
    constexpr DWORD kReadOnly = kButton | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
    AddTemplateItem(dialog, "Edit", "", kReadOnly, 0, 7, 17, 60, 14, 2002);
    AddTemplateItem(dialog, "Edit", "", kReadOnly, 0, 74, 17, 60, 14, 2003);
    AddTemplateItem(dialog, "Edit", "", kReadOnly, 0, 141, 17, 60, 14, 2004);
    AddTemplateItem(dialog, "Edit", "", kReadOnly, 0, 7, 45, 194, 14, 2005);
    AddTemplateItem(dialog, "Edit", "", kButton | WS_BORDER | ES_READONLY | ES_MULTILINE, 0, 7, 73, 194, 20, 2006);
    // The comment is the one field without ES_READONLY.
    AddTemplateItem(dialog, "Edit", "", kButton | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, 0, 7, 107, 194, 20,
                    2007);
    AddTemplateItem(dialog, "Button", "Modify", kButton | WS_DISABLED, 0, 84, 134, 55, 14, 2001);
    AddTemplateItem(dialog, "Button", "Close", kButton, 0, 146, 134, 55, 14, 2000);
    // SS_NOTIFY makes the static text report clicks to the dialog; without it "Show next key"
    // would not react.
    AddTemplateItem(dialog, "Static", "Show next key", kChild | SS_NOTIFY, 0, 7, 134, 55, 8, 2008);
    return SerializeTemplate(dialog);
}

// A missing control is reported through RaiseWindowError() at once, so that no null handle gets
// into the record.
HWND RequireItem(HWND window, int id)
{
    HWND item = GetDlgItem(window, id);
    if (!item)
        RaiseWindowError("GetDlgItem call failed", "GetDlgItem");
    return item;
}

// Handles come first, then the fitted labels, the size grip and the columns, and the window's size
// after them, because Resize() measures and moves these controls. Rows are inserted once the
// columns exist. The button states come last, since they are worked out from the rows and the
// selection.
void InitDialog(Evaluator& member, HWND window)
{
    ClientKeys& keys = AsClientKeys(member);
    KeyListControls& controls = OpenKeyList(keys);
    keys.m_hwnd = window;
    keys.m_font = RequireWindowFont(window);
    controls.listView = RequireItem(window, kListViewId);
    controls.edit = RequireItem(window, kEditId);
    controls.remove = RequireItem(window, kRemoveId);
    controls.removeAll = RequireItem(window, kRemoveAllId);
    controls.close = RequireItem(window, kCloseId);
    controls.import = RequireItem(window, kImportId);
    for (int i = 0; i < 3; ++i) {
        controls.labels[i] = RequireItem(window, kFirstLabelId + 2 * i);
        controls.values[i] = RequireItem(window, kFirstLabelId + 2 * i + 1);
    }
    ListView_SetExtendedListViewStyleEx(controls.listView, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                                        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // Resize() takes the label column from these widths, so the labels must have the width of
    // their text by then.
    for (HWND label : controls.labels)
        FitWindowToText(label, keys.m_font);
    controls.sizeGrip = CreateSizeGrip(window, OwnerInstance(keys));
    InsertColumn(controls.listView, 0, "Algorithm", LVCFMT_CENTER, 60);
    InsertColumn(controls.listView, 1, "Size", LVCFMT_CENTER, 50);
    InsertColumn(controls.listView, 2, "MD5 Fingerprint", LVCFMT_LEFT, 170);
    InsertColumn(controls.listView, 3, "Bubble Babble", LVCFMT_LEFT, 150);
    InsertColumn(controls.listView, 4, "Insert time", LVCFMT_LEFT, 130);
    InsertColumn(controls.listView, 5, "Comment", LVCFMT_LEFT, 180);
    SizeToWorkArea(window, 90, 90);
    keys.RefreshControls(0);
    ShowDetails(controls, false);
    keys.UpdateControlStates();
}

// Removes the selected rows and their keys, from the last to the first; no key is selected then, so
// the details of the one removed are hidden.
void RemoveSelected(ClientKeys& keys, const KeyListControls& controls)
{
    // Going backwards keeps the positions still to be visited valid: with rows 1 and 3 selected,
    // removing row 3 leaves row 1 where it was, both in the list view and in m_keys.
    for (int row = ListView_GetItemCount(controls.listView) - 1; row >= 0; --row) {
        if (!(ListView_GetItemState(controls.listView, row, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        // A row without a key at its position is just taken out of the list view.
        if (static_cast<size_t>(row) < keys.m_keys.size())
            keys.m_keys.erase(keys.m_keys.begin() + row);
        ListView_DeleteItem(controls.listView, row);
        MarkRootModified(keys);
        ShowDetails(controls, false);
    }
}

// Unlike RemoveSelected(), this asks first, and any answer but OK leaves keys and rows as they
// are.
void RemoveAll(ClientKeys& keys, const KeyListControls& controls)
{
    if (MessageBoxA(keys.m_hwnd, "Are you sure you want to remove all keys?", "Confirm Key Removal",
                    MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    ListView_DeleteAllItems(controls.listView);
    keys.m_keys.clear();
    ShowDetails(controls, false);
    MarkRootModified(keys);
}

// Works from the current number of selected rows, not from the row that changed, because a
// notification also comes for a row that loses its selection. Details belong to exactly one key:
// with none or several selected they are hidden. The texts are filled in even if DetailsFit() then
// keeps them hidden.
void OnSelectionChanged(ClientKeys& keys, KeyListControls& controls)
{
    if (SelectedCount(controls) != 1) {
        ShowDetails(controls, false);
    } else {
        FillDetails(controls, keys.m_keys[GetSelectedKey(controls, keys)], keys.m_font);
        ShowDetails(controls, DetailsFit(controls));
    }
    keys.UpdateControlStates();
}

} // namespace

// The pointer form of dynamic_cast gives null for another kind of evaluator instead of throwing.
bool ClientKeysWindows::Handles(const Evaluator& evaluator) const
{
    return dynamic_cast<const ClientKeys*>(&evaluator) != nullptr;
}

// The tree item, the inline flag and the parent window are ignored, since these keys get a window
// of their own and no page.
void ClientKeysWindows::CreatePage(Evaluator& evaluator, HTREEITEM, const cpstring& caption, const cpstring& path,
                                   bool, HWND, Evaluator* parent)
{
    KeepWindowTemplates(AsClientKeys(evaluator), caption, path, parent,
                        {BuildListTemplate(caption), BuildDetailsTemplate()});
}

void ClientKeysWindows::Show(Evaluator& evaluator)
{
    ClientKeys& keys = AsClientKeys(evaluator);
    // Both templates are needed, so fewer than two means building the pair again, with the stored
    // title as caption.
    if (keys.m_windowTemplates.size() < 2)
        keys.m_windowTemplates = {BuildListTemplate(keys.m_title), BuildDetailsTemplate()};
    // CloseKeyList is handed over along with the dialog procedure, as the counterpart of the
    // OpenKeyList() call in InitDialog().
    RunOwnWindow(keys, KeyListProc, CloseKeyList);
}

void ClientKeysWindows::RefreshControls(Evaluator& evaluator, INT)
{
    ClientKeys& keys = AsClientKeys(evaluator);
    const KeyListControls* controls = KeyListOf(keys);
    if (!controls)
        return;
    // The rows are emptied and inserted again in key order, which keeps row i at key i but loses
    // the selection.
    ListView_DeleteAllItems(controls->listView);
    for (const ClientKey& key : keys.m_keys)
        InsertListItem(*controls, key);
}

// Places everything from the right and bottom edges. For 800 by 500 with buttons 80 wide: Close is
// at x = 705, Remove and Remove all at 620, Import and Edit at 535. The list ends at y = 36 + 390
// = 426, and the button rows follow at 434 and 464.
void ClientKeysWindows::Resize(Evaluator& evaluator, INT width, INT height)
{
    KeyListControls* controls = KeyListOf(evaluator);
    if (!controls)
        return;
    // SWP_NOSIZE makes the call ignore the zero sizes passed below, so these controls keep their
    // own.
    constexpr UINT keep = SWP_NOZORDER | SWP_NOSIZE;
    const int closeWidth = GetWindowWidth(controls->close);
    const int x = width - closeWidth - GetWindowWidth(controls->remove) - 20;
    controls->buttonEdge = x - GetWindowWidth(controls->import) - 5;
    SetWindowPos(controls->listView, nullptr, 10, 36, width - 20, height - 110, SWP_NOZORDER);
    SetWindowPos(controls->sizeGrip, nullptr, width - 15, height - 15, 0, 0, keep);
    SetWindowPos(controls->import, nullptr, controls->buttonEdge, height - 66, 0, 0, keep);
    SetWindowPos(controls->edit, nullptr, controls->buttonEdge, height - 36, 0, 0, keep);
    SetWindowPos(controls->remove, nullptr, x, height - 66, 0, 0, keep);
    SetWindowPos(controls->removeAll, nullptr, x, height - 36, 0, 0, keep);
    SetWindowPos(controls->close, nullptr, width - closeWidth - 15, height - 36, 0, 0, keep);
    int widestLabel = 0, widestValue = 0;
    for (int i = 0; i < 3; ++i) {
        widestLabel = std::max(widestLabel, GetWindowWidth(controls->labels[i]));
        widestValue = std::max(widestValue, GetWindowWidth(controls->values[i]));
    }
    // Labels start at x = 10, so this leaves 10 pixels between the widest one and the values.
    controls->labelColumn = widestLabel + 20;
    for (int i = 0; i < 3; ++i) {
        SetWindowPos(controls->labels[i], nullptr, 10, height - 65 + 20 * i, 0, 0, keep);
        SetWindowPos(controls->values[i], nullptr, controls->labelColumn, height - 65 + 20 * i, 0, 0, keep);
    }
    // Holds a width with a margin, not an x position as labelColumn does.
    controls->valueColumn = widestValue + 10;
    for (HWND child = GetWindow(evaluator.m_hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        InvalidateRect(child, nullptr, FALSE);
    // The room below the list depends on the new width, so whether the details are shown is
    // decided again, after the edges in the record have been updated.
    ShowDetails(*controls, DetailsFit(*controls));
}

void ClientKeysWindows::UpdateControlStates(Evaluator& evaluator)
{
    const KeyListControls* controls = KeyListOf(evaluator);
    if (!controls)
        return;
    const int rows = ListView_GetItemCount(controls->listView);
    const int selected = SelectedCount(*controls);
    EnableWindow(controls->removeAll, rows > 0);
    EnableWindow(controls->edit, selected == 1);
    EnableWindow(controls->remove, selected > 0);
    // A button that was just disabled cannot keep the keyboard focus. Import is the one that this
    // method leaves enabled, so it takes the focus unless exactly one row is selected.
    if (rows == 0 || selected != 1)
        SetFocus(controls->import);
}

bool ClientKeysWindows::OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam)
{
    ClientKeys& keys = AsClientKeys(evaluator);
    const KeyListControls* controls = KeyListOf(keys);
    if (!controls || HIWORD(wParam) != BN_CLICKED)
        return false;
    switch (LOWORD(wParam)) {
    case IDCANCEL:
        // Escape and the title bar's close box arrive as IDCANCEL without a control handle. A
        // command with this id that does come from a control is left alone.
        if (lParam)
            return false;
        [[fallthrough]];
    case kCloseId:
        EndDialog(window, LOWORD(wParam));
        return true;
    case kEditId:
        ShowEditDialog(keys);
        break;
    case kRemoveId:
        RemoveSelected(keys, *controls);
        break;
    case kRemoveAllId:
        RemoveAll(keys, *controls);
        break;
    case kImportId:
        ImportFromFile(keys);
        break;
    default:
        return false;
    }
    // The four actions can change the rows or the selection, so the buttons are set again. Closing
    // returns earlier and skips this.
    keys.UpdateControlStates();
    return true;
}

INT ClientKeysWindows::OnNotify(Evaluator& evaluator, HWND, WPARAM, NMHDR* header)
{
    ClientKeys& keys = AsClientKeys(evaluator);
    KeyListControls* controls = KeyListOf(keys);
    if (!controls || !header || header->hwndFrom != controls->listView)
        return 0;
    switch (header->code) {
    case NM_DBLCLK:
        // iItem is -1 for a double click outside the rows, which opens the import instead.
        if (reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem >= 0)
            ShowEditDialog(keys);
        else
            ImportFromFile(keys);
        keys.UpdateControlStates();
        break;
    case LVN_ITEMCHANGED:
        OnSelectionChanged(keys, *controls);
        break;
    case LVN_KEYDOWN:
        // The Delete key acts like the Remove button and, like it, does not ask for confirmation.
        if (reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == VK_DELETE) {
            RemoveSelected(keys, *controls);
            keys.UpdateControlStates();
        }
        break;
    default:
        break;
    }
    return 0;
}

// A dialog procedure has no object of its own, so the ClientKeys travels in the lParam that the
// window is started with, and OwnWindowProc() does the shared handling.
INT_PTR CALLBACK ClientKeysWindows::KeyListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return OwnWindowProc(window, message, wParam, lParam, "lParam must point to a ClientKeys", InitDialog);
}
