/*
 * Builds the list page, lays out its controls and turns clicks, keys and notifications into
 * changes of the sorted list. The dialog procedure keeps the list pointer in the page from
 * WM_INITDIALOG on and hands later messages to the list's own members; the page framework reaches
 * the ListPage functions through ListPageWindows. Creation has a fixed order: the dialog makes the
 * buttons, then CreatePage adds the list view, and layout waits until both exist. The list's
 * editor mode and the root's enabled state are shared by the handlers and decide which actions go
 * through.
 */
#include "ssh2/tallowin/lists/window/ListPage.h"

#include "DuDarLib/DuDarSortedList.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/lists/window/EntryEditor.h"
#include "ssh2/tallowin/lists/window/ListColumnClick.h"
#include "ssh2/tallowin/lists/window/ListRows.h"
#include "ssh2/tallowin/pages/ButtonEnterHook.h"
#include "ssh2/tallowin/pages/PageWindows.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/ListViewSorter.h"
#include "ssh2/tallowin/support/window/SplitterBar.h"
#include "ssh2/tallowin/support/window/SubclassWindow.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <cryptopp/cryptlib.h>

#include <uxtheme.h>

#include <string>

namespace {

constexpr INT kButtonWidth = 55;
constexpr INT kButtonHeight = 20;

// Null until PageDialogProc has stored the pointer, since a dialog may receive messages before
// WM_INITDIALOG.
SortedListEvaluatorBase* ListOfPage(HWND page)
{
    return reinterpret_cast<SortedListEvaluatorBase*>(GetWindowLongPtrA(page, DWLP_USER));
}

// The three page buttons share ButtonId, so OnCommand must tell them apart by window handle. The
// position given here is provisional; Resize moves them to the bottom edge. A failed creation
// returns null, which OnInitDialog checks for all three together.
HWND CreateButton(SortedListEvaluatorBase& list, HWND page, const char* text, INT x)
{
    HWND button = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, 250, kButtonWidth,
                                  kButtonHeight, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ListPage::ButtonId)),
                                  ListPage::RootOf(list).m_instance, nullptr);
    if (button) {
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(list.m_font), TRUE);
        SubclassWindow(button, RefPtr<SubclassHandler>(new ButtonEnterHook));  // Enter clicks it
    }
    return button;
}

void OnInitDialog(SortedListEvaluatorBase& list, HWND page)
{
    // Has to come before the buttons are made, because CreateButton sends m_font to each of them.
    // WM_GETFONT answers null for a dialog that uses the system font, so the page needs a font of
    // its own.
    list.m_font = reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0));
    if (!list.m_font)
        RaiseWindowError("WM_GETFONT message returned invalid font handle", "WM_GETFONT");
    if (ListPage::RootOf(list).m_themesActive)
        EnableThemeDialogTexture(page, ETDT_USETABTEXTURE);
    list.m_addButton = CreateButton(list, page, "Add", 200);
    list.m_removeButton = CreateButton(list, page, "Remove", 260);
    list.m_editButton = CreateButton(list, page, "Edit", 320);
    if (!list.m_addButton || !list.m_removeButton || !list.m_editButton)
        RaiseWindowError("Error creating Add, Remove and Edit buttons.", "CreateWindow");
    ShowScrollBar(page, SB_VERT, FALSE);
}

void OnDestroy(SortedListEvaluatorBase& list)
{
    // Comes first: cancelling an open editor depends on m_editorMode, and the backup goes back
    // into the edited element. If the mode were reset before this call,
    // ListPage::OnWindowDestroyed would skip the cancel and leave half-made edits in the element.
    list.OnWindowDestroyed();
    list.DestroyWindowState();
    list.SetEditedElement(nullptr);
    list.m_editorMode = SortedListEvaluatorBase::EditorMode::None;
}

INT_PTR DispatchPageMessage(SortedListEvaluatorBase& list, HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        list.OnCommand(page, wParam, lParam);
        return FALSE;
    case WM_NOTIFY:
        return list.OnNotify(page, wParam, reinterpret_cast<NMHDR*>(lParam));
    case WM_SIZE:
        list.Resize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        OnDestroy(list);
        return FALSE;
    default:
        return FALSE;
    }
}

// The caption of the list's tree item: the owner's caption before it when the owner's page is
// embedded in its own parent's page.
cpstring TreeItemText(const SortedListEvaluatorBase& list, const Evaluator* parent)
{
    // With an owner titled "Hosts" and a list titled "Ports", an embedded owner gives "Hosts:
    // Ports"; otherwise the text is just "Ports".
    if (parent && parent->m_parented == 1)
        return AnsiText(std::string(parent->m_title) + ": " + std::string(list.m_title));
    return AnsiText(std::string(list.m_title));
}

// Column i shows the member path i that ListRows queries, so the captions must keep the order in
// which they were collected.
void InsertColumns(HWND listView, const ColumnTexts& captions)
{
    for (std::size_t i = 0; i < captions.size(); ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_CENTER;
        column.cx = 120;
        column.pszText = const_cast<LPSTR>(captions[i].c_str());
        ListView_InsertColumn(listView, static_cast<int>(i), &column);
    }
}

void Add(SortedListEvaluatorBase& list)
{
    EntryEditor::OpenAddEditor(list);
}

void Edit(SortedListEvaluatorBase& list)
{
    EntryEditor::OpenEditEditor(list);
}

} // namespace

namespace ListPage {

// Dereferences the root window without a test, so the list must already have one; ListPageWindows
// checks m_root before it calls the functions that need it.
RootWindow& RootOf(const SortedListEvaluatorBase& list)
{
    return *RootWindowOf(list);
}

bool IsRootEnabled(const SortedListEvaluatorBase& list)
{
    return RootOf(list).m_enabled != 0;
}

// The titles and the column texts are gathered before any window is made. Creating the dialog runs
// OnInitDialog, so the font and the buttons are there when the list view is added. The tree item
// comes last, when the page is complete.
void CreatePage(SortedListEvaluatorBase& list, HTREEITEM parentItem, const cpstring& caption,
                const cpstring& path, HWND parentWindow, Evaluator* parent)
{
    RootWindow& root = RootOf(list);
    list.m_subtitle.assign(path);
    list.m_title.assign(caption);
    list.m_parent = parent;
    // Resize places neither the list view nor the buttons unless this window was found.
    list.m_splitterWindow = FindWindowExA(root.m_configurationPage, nullptr, "Static", "");
    ColumnTexts paths, captions;
    ListRows::CollectColumns(list, paths, captions);

    HWND page = list.CreatePageDialog(parentWindow, PageDialogProc, reinterpret_cast<LPARAM>(&list), false);
    if (root.m_splitter)
        root.m_splitter->AddMovedAndNarrowed(page);
    SendMessageA(page, WM_SIZE, 0, 0);

    // With LVS_NOSORTHEADER the column headers do not react to clicks, so no column click is ever
    // kept and RefillRows leaves the rows in list order.
    const DWORD sortHeader = root.m_balloonsAvailable ? 0 : LVS_NOSORTHEADER;
    list.m_listView = CreateWindowExA(
        0, "SysListView32", "",
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | sortHeader,
        20, 20, 100, 100, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ListViewId)), root.m_instance, &list);
    if (!list.m_listView)
        RaiseWindowError("CreateWindow call failed", "CreateWindow");
    SetWindowLongPtrA(list.m_listView, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&list));
    SetWindowLongA(list.m_listView, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    // A mask of 0 applies the whole style value, so extended list view styles not named here are
    // switched off.
    ListView_SetExtendedListViewStyleEx(list.m_listView, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    SendMessageA(list.m_listView, WM_SIZE, 0, 0);
    InsertColumns(list.m_listView, captions);

    root.InsertEvaluator(parentItem, TreeItemText(list, parent), 1, &list);
    // Drops the pending element that CollectColumns created; only its column texts were needed,
    // and those are copies.
    list.DiscardNew();
}

INT_PTR CALLBACK PageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    SortedListEvaluatorBase* list = ListOfPage(page);
    if (!list) {
        if (message != WM_INITDIALOG)
            return FALSE;
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to a SortedListEvaluator");
        list = reinterpret_cast<SortedListEvaluatorBase*>(lParam);
        // Stored before OnInitDialog, so that messages sent to the page while the buttons are
        // being created already find the list.
        SetWindowLongPtrA(page, DWLP_USER, lParam);
        OnInitDialog(*list, page);
        return TRUE;
    }
    try {
        return DispatchPageMessage(*list, page, message, wParam, lParam);
    } catch (const EvaluationErr& error) {
        MessageBoxA(page, WideAnsi(error.Text()).c_str(), "Pellmar Settings Error", MB_OK | MB_ICONERROR);
        return FALSE;
    }
}

void Show(SortedListEvaluatorBase& list)
{
    PageWindows::PlacePage(list);
    UpdateControlStates(list);
    // UpdateControlStates has just disabled "Remove" and "Edit" when nothing was selected.
    // Selecting row 0 sends LVN_ITEMCHANGED, which enables them again through OnNotify. In an
    // empty list view the call changes nothing and both stay disabled.
    if (list.m_listView && ListRows::SelectedRow(list) < 0)
        ListView_SetItemState(list.m_listView, 0, LVIS_SELECTED, LVIS_SELECTED);
}

// Example: a client area of 400 by 300 with buttons 20 high gives a list view at (3, 0) of 390 by
// 268, and buttons at y = 300 - 20 - 6 = 274. The x positions 3, 63 and 123 are the button width
// of 55 plus a gap of 5 apart.
INT Resize(SortedListEvaluatorBase& list)
{
    RootOf(list).PlaceHeaderButton();
    if (!list.m_hwnd || !list.m_listView || !list.m_addButton)
        return 0;
    RECT r{}, splitter{};
    GetClientRect(list.m_hwnd, &r);
    const INT h = GetWindowHeight(list.m_addButton);
    // The leading :: is needed: inside this namespace the plain name would find
    // ListPage::GetWindowRect instead of the Windows function.
    if (!list.m_splitterWindow || !::GetWindowRect(list.m_splitterWindow, &splitter))
        return 0;
    SetWindowPos(list.m_listView, nullptr, 3, r.top, r.right - 10, r.bottom - h - 12, SWP_NOZORDER);
    const INT y = r.bottom - h - 6;
    // Each button is put directly behind the list view in the z-order, pushing back the one placed
    // before. Going Edit, Remove, Add therefore yields list view, Add, Remove, Edit, which is the
    // order the Tab key follows.
    SetWindowPos(list.m_editButton, list.m_listView, 123, y, 0, 0, SWP_NOSIZE);
    SetWindowPos(list.m_removeButton, list.m_listView, 63, y, 0, 0, SWP_NOSIZE);
    SetWindowPos(list.m_addButton, list.m_listView, 3, y, 0, 0, SWP_NOSIZE);
    return 0;
}

// Sets all three buttons alike, whatever the selection; UpdateControlStates is what makes "Remove"
// and "Edit" follow it again. The list view is only repainted, not disabled.
void EnableControls(SortedListEvaluatorBase& list, bool enable)
{
    for (HWND button : {list.m_addButton, list.m_removeButton, list.m_editButton})
        if (button)
            EnableWindow(button, enable);
    if (list.m_listView)
        InvalidateRect(list.m_listView, nullptr, FALSE);
}

bool UpdateControlStates(SortedListEvaluatorBase& list)
{
    if (!IsRootEnabled(list))
        return false;
    const bool hasSelection =
        list.m_listView && ListView_GetItemCount(list.m_listView) > 0 && ListRows::SelectedRow(list) >= 0;
    EnableWindow(list.m_removeButton, hasSelection);
    EnableWindow(list.m_editButton, hasSelection);
    return true;
}

// Client coordinates start at 0, so this is a size with a margin: a client area of 400 by 300
// gives right 415 and bottom 305.
RECT* GetWindowRect(SortedListEvaluatorBase& list, RECT* rect)
{
    *rect = RECT{};
    GetClientRect(list.m_listView, rect);
    rect->right += 15;
    rect->bottom += 5;
    return rect;
}

bool RemoveSelectedEntry(SortedListEvaluatorBase& list)
{
    const INT row = ListRows::SelectedRow(list);
    if (row < 0)
        return false;
    // The entry is looked up by element pointer because a sorted view's row number says nothing
    // about the position in the list.
    const Evaluator* element = ListRows::ElementOfRow(list, row);
    if (!element)
        return false;
    // Searches afresh after each erase, since erasing shifts indexes, and ends when no entry holds
    // this element.
    for (DWORD index; (index = list.IndexOfElement(element)) != DuDarNotFound;)
        list.EraseEntry(index);
    if (!ListView_DeleteItem(list.m_listView, row))
        return false;
    RootOf(list).MarkModified();
    // The list view must have the focus for Insert, Enter and Delete to arrive as LVN_KEYDOWN.
    SetFocus(list.m_listView);
    return true;
}

void OnLoadDefaults(SortedListEvaluatorBase& list)
{
    if (!IsRootEnabled(list))
        return;
    const char* text = list.m_hasDefaultEntry ? "Do you want to replace all current entries with a default entry?"
                                              : "Do you want to remove all current entries?";
    const char* caption = list.m_hasDefaultEntry ? "Confirm Set Default Entry" : "Confirm Remove Entries";
    if (MessageBoxA(list.m_hwnd, text, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        list.RefreshControls(1);
        RootOf(list).MarkModified();
    }
    // A refill leaves no row selected, so "Remove" and "Edit" have to be disabled here after a
    // confirmed reset.
    UpdateControlStates(list);
}

void OnWindowDestroyed(SortedListEvaluatorBase& list)
{
    if (list.m_editorMode != SortedListEvaluatorBase::EditorMode::None)
        EntryEditor::CancelEditor(list);
}

// The selection is not checked here: RemoveSelectedEntry and OpenEditEditor refuse by themselves
// when no row is selected.
void OnAccelerator(SortedListEvaluatorBase& list, UINT command)
{
    if (!IsRootEnabled(list))
        return;
    if (command == 2)
        Add(list);
    else if (command == 3)
        RemoveSelectedEntry(list);
    else if (command == 4)
        Edit(list);
}

void OnEnterKey(SortedListEvaluatorBase& list)
{
    if (list.m_listView && GetFocus() == list.m_listView)
        Edit(list);
}

bool OnCommand(SortedListEvaluatorBase& list, WPARAM wParam, LPARAM lParam)
{
    // A button click has 0 in the high word; other control notifications and accelerator commands
    // do not and are left to others.
    if (HIWORD(wParam) != 0)
        return false;
    const HWND control = reinterpret_cast<HWND>(lParam);
    // Tested for the page's own buttons only. An open editor keeps the root disabled, yet its OK
    // and Cancel must still reach the switch below; returning early here would leave the editor
    // impossible to close by them. The null test on control keeps a command without a control from
    // matching a button that does not exist.
    const bool enabled = IsRootEnabled(list);
    if (control && enabled && control == list.m_addButton)
        return EntryEditor::OpenAddEditor(list);
    if (control && enabled && control == list.m_editButton)
        return EntryEditor::OpenEditEditor(list);
    if (control && enabled && control == list.m_removeButton)
        return RemoveSelectedEntry(list);
    switch (EntryEditor::EditorButtonOf(list, LOWORD(wParam), control)) {
    case IDOK:
        return EntryEditor::CommitEditor(list);
    case IDCANCEL:
        return EntryEditor::CancelEditor(list);
    default:
        return false;
    }
}

INT OnNotify(SortedListEvaluatorBase& list, HWND page, NMHDR& header)
{
    if (!IsRootEnabled(list))
        return 0;
    const bool fromListView = header.hwndFrom == list.m_listView;
    switch (header.code) {
    case NM_DBLCLK:
        if (!fromListView)
            return 0;
        // A double click on the empty area reports item -1 and adds an entry; one on a row edits
        // it.
        return reinterpret_cast<NMITEMACTIVATE&>(header).iItem < 0 ? EntryEditor::OpenAddEditor(list)
                                                                   : EntryEditor::OpenEditEditor(list);
    case LVN_ITEMCHANGED:
        return UpdateControlStates(list);
    // Sent by the header control inside the list view, so hwndFrom is the header and fromListView
    // is false here. RefillRows later uses that kept handle to sort again.
    case HDN_ITEMCLICKA:
        OnListColumnClick(list.m_listView, list.m_lastColumnClick, reinterpret_cast<NMHEADERA&>(header));
        return 0;
    case LVN_KEYDOWN:
        switch (reinterpret_cast<NMLVKEYDOWN&>(header).wVKey) {
        case VK_INSERT:
            Add(list);
            break;
        case VK_RETURN:
            Edit(list);
            break;
        case VK_DELETE:
            RemoveSelectedEntry(list);
            break;
        default:
            break;
        }
        return 0;
    case NM_CUSTOMDRAW:
        if (!fromListView)
            return 0;
        return static_cast<INT>(OnListViewCustomDraw(page, reinterpret_cast<NMLVCUSTOMDRAW&>(header)));
    default:
        return 0;
    }
}

} // namespace ListPage
