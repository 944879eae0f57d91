/*
 * Runs the modal window in which events are switched on and off, one by one or a level at a time.
 * Show() saves the flags and opens the dialog, and InitDialog() creates the controls and a record
 * of their handles, kept in a static map under the event list. Clicks change m_flags at once:
 * Cancel copies the saved flags back, while OK ends the dialog with 1, on which Show() marks the
 * root modified. Rows carry their event index as item data, so they still find their flags after
 * sorting. Handlers that find no record do nothing.
 */
#include "ssh2/tallowin/ownwindows/EventListWindow.h"

#include "ssh2/tallowin/codec/EventList.h"
#include "ssh2/tallowin/ownwindows/OwnWindowFrame.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/HyperlinkControl.h"
#include "ssh2/tallowin/support/window/ListViewSorter.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <cryptopp/cryptlib.h>

#include <map>
#include <string>

namespace {

// With one id for three controls, GetDlgItem() cannot tell them apart. InitDialog() therefore
// searches by class and text, and OnCommand() compares window handles.
constexpr WORD kTemplateItemId = 101;  // OK, Cancel and the list view share it
// The five level boxes share this id too and are told apart by their handles.
constexpr WORD kLevelBoxId = 1114;
constexpr WORD kDefaultsLinkId = 1116;
// A list view with check boxes keeps their state as an image number: 1 is unchecked and 2 is
// checked, while 0 means no image yet.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);
// The position is the level: these texts, m_levelBoxes and EventLevels are indexed alike and must
// keep the same order.
const char* const kLevelBoxTexts[EventLevelCount] = {"Log Errors", "Log Warnings", "Log Info", "Log Trace",
                                                     "Log Dump"};

// The child windows of an open event list window.
struct EventListControls {
    HWND m_okButton = nullptr;
    HWND m_cancelButton = nullptr;
    HWND m_sizeGrip = nullptr;
    HWND m_defaultsLink = nullptr;
    HWND m_listView = nullptr;
    HWND m_levelBoxes[EventLevelCount] = {};  // Error, Warning, Info, Trace, Dump
};

// One window at a time per list: the window is modal.
std::map<const Evaluator*, EventListControls>& OpenWindows()
{
    // Pointers and references to a map's elements stay valid while other entries come and go, so a
    // record can be used until ForgetControls() erases it.
    static std::map<const Evaluator*, EventListControls> open;
    return open;
}

void ForgetControls(const Evaluator& evaluator)
{
    OpenWindows().erase(&evaluator);
}

// Null means that the list has no open window. The handlers test for it because they may be called
// without one.
EventListControls* ControlsOf(const Evaluator& evaluator)
{
    auto found = OpenWindows().find(&evaluator);
    return found == OpenWindows().end() ? nullptr : &found->second;
}

// The windows of this kind handle event lists only.
EventList& AsEventList(Evaluator& evaluator)
{
    return static_cast<EventList&>(evaluator);
}

// Not every position up to EventPositions need have an event. An empty long name marks a gap,
// which gets no row.
bool IsCatalogued(DWORD index)
{
    return !GetLongEventName(index).empty();
}

// The level boxes and the defaults link are not part of the template; InitDialog() creates them.
// OK starts disabled and is enabled by the first change.
std::vector<BYTE> BuildTemplate(const EventList& list)
{
    DialogTemplate dialog = OwnWindowTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX |
                                                  DS_MODALFRAME | WS_CLIPCHILDREN,
                                              195, 110, 9, "MS Sans Serif", list.m_title);
    AddTemplateItem(dialog, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 0, 5, 39, 55, 14,
                    kTemplateItemId);
    AddTemplateItem(dialog, "Button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 5, 59, 55, 14, kTemplateItemId);
    // With LVS_NOSORTHEADER the column headers do not react to clicks, so the sorting in
    // OnNotify() can be reached only when the style is left out.
    const DWORD sortHeader = RootOffersBalloons(list) ? 0 : LVS_NOSORTHEADER;
    AddTemplateItem(dialog, "SysListView32", "EventListView",
                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                        sortHeader,
                    WS_EX_CLIENTEDGE, 10, 35, 210, 54, kTemplateItemId);
    return SerializeTemplate(dialog);
}

// The texts passed in must match those in BuildTemplate() exactly. "EventListView" is there for
// this search, since a list view does not display its window text.
HWND FindControl(HWND window, const char* className, const char* text)
{
    HWND control = FindWindowExA(window, nullptr, className, text);
    if (!control)
        RaiseWindowError("FindWindowEx call failed", "FindWindowEx");
    return control;
}

// Event indexes start at 1, and gaps are skipped, so a row number says nothing about the index: if
// index 2 had no event, index 3 would be in row 1. That is why the index is stored in lParam,
// where RowIndex() reads it.
void InsertRows(HWND listView)
{
    for (DWORD index = 1; index <= EventPositions; ++index) {
        if (!IsCatalogued(index))
            continue;
        LVITEMA item{};
        item.mask = LVIF_PARAM | LVIF_TEXT;
        item.iItem = ListView_GetItemCount(listView);
        // The first column holds just the check box. The cast is needed because pszText is not
        // const; inserting an item only reads the text.
        item.pszText = const_cast<LPSTR>("");
        item.lParam = static_cast<LPARAM>(index);
        const int row = ListView_InsertItem(listView, &item);
        if (row < 0)
            throw CryptoPP::OS_Error(CryptoPP::Exception::OTHER_ERROR, "Error inserting list view item",
                                     "ListView_InsertItem", -1);
        // The list view copies the texts it is given, so these strings need to last no longer than
        // the calls below.
        std::string number = std::to_string(index);
        std::string level = GetEventLevelText(index);
        std::string name = GetEventName(index);
        ListView_SetItemText(listView, row, 1, number.data());
        ListView_SetItemText(listView, row, 2, level.data());
        ListView_SetItemText(listView, row, 3, name.data());
    }
}

void FillListView(HWND listView)
{
    ListView_SetExtendedListViewStyleEx(listView, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                                        LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    InsertColumn(listView, 0, "", LVCFMT_CENTER, 24);
    InsertColumn(listView, 1, "#", LVCFMT_CENTER, 30);
    InsertColumn(listView, 2, "Type", LVCFMT_CENTER, 100);
    InsertColumn(listView, 3, "Event Name", LVCFMT_LEFT, 380);
    InsertRows(listView);
}

void CreateLevelBoxes(HWND window, HINSTANCE instance, HFONT font, EventListControls& controls)
{
    // The boxes start at x = 10, 130, 250, 370 and 490, with no size until
    // SizeWindowInDialogUnits() sets it. BS_3STATE without the automatic variant means that a
    // click does not change the box; OnLevelBoxClick() does that.
    for (size_t level = 0; level < EventLevelCount; ++level) {
        HWND box = CreateWindowExA(0, "Button", kLevelBoxTexts[level],
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_3STATE | BS_NOTIFY,
                                   10 + 120 * static_cast<int>(level), 12, 0, 0, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLevelBoxId)), instance, nullptr);
        if (box) {
            SizeWindowInDialogUnits(window, box, 60, 10);
            SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        }
        controls.m_levelBoxes[level] = box;
    }
    // A box that could not be created is skipped in the first loop and reported here, after the
    // handles have been stored.
    for (HWND box : controls.m_levelBoxes)
        if (!box)
            RaiseWindowError("Error creating event list content", "CreateWindow");
}

HWND CreateDefaultsLink(HWND window, HINSTANCE instance, HFONT font)
{
    // SS_NOTIFY makes the static text report clicks. Their code, STN_CLICKED, is 0 like
    // BN_CLICKED, so they pass the first test in OnCommand().
    HWND link = CreateChild(window, instance, "STATIC", "Load defaults",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | SS_NOTIFY, 510, 14, 0, 0,
                            kDefaultsLinkId);
    SendMessageA(link, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    auto* hyperlink = new HyperlinkControl;
    hyperlink->Reset();
    // From here on a RefPtr holds the handler, so it is not deleted in this function.
    SubclassWindow(link, RefPtr<SubclassHandler>(hyperlink));
    // The link is created with no size, and its text can be measured properly only once the font
    // is known.
    FitWindowToText(link, font);
    return link;
}

void InitDialog(Evaluator& member, HWND window)
{
    EventList& list = AsEventList(member);
    // Indexing the map creates the record if there is none, and the assignment clears whatever an
    // existing one held.
    EventListControls& controls = OpenWindows()[&list];
    controls = EventListControls{};
    list.m_hwnd = window;
    list.m_font = RequireWindowFont(window);
    controls.m_listView = FindControl(window, "SysListView32", "EventListView");
    controls.m_okButton = FindControl(window, "Button", "OK");
    controls.m_cancelButton = FindControl(window, "Button", "Cancel");
    FillListView(controls.m_listView);
    const HINSTANCE instance = OwnerInstance(list);
    CreateLevelBoxes(window, instance, list.m_font, controls);
    controls.m_defaultsLink = CreateDefaultsLink(window, instance, list.m_font);
    controls.m_sizeGrip = CreateSizeGrip(window, instance);
    // Resize() measures and moves the buttons, the link and the grip, so the window gets its size
    // after they have been created.
    SizeToWorkArea(window, 96, 90);
    // New rows start unchecked; this sets the check marks and the level boxes from the flags.
    list.RefreshControls(0);
}

void UpdateLevelBoxes(const EventList& list, const EventListControls& controls)
{
    for (size_t level = 0; level < EventLevelCount; ++level)
        UpdateLevelCheckBox(list, EventLevels[level].table, controls.m_levelBoxes[level]);
}

DWORD RowIndex(HWND listView, int row)
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // 0 stands for a row that could not be read. It is no event index, and RefreshControls() skips
    // it through its range test.
    return ListView_GetItem(listView, &item) ? static_cast<DWORD>(item.lParam) : 0;
}

// Error 0 ... Dump 4, by the level table that holds the index; 5 for none.
int LevelPosition(DWORD index)
{
    for (size_t level = 0; level < EventLevelCount; ++level)
        if (FindEventInLevel(EventLevels[level].table, index) != 0)
            return static_cast<int>(level);
    return static_cast<int>(EventLevelCount);
}

// A row's check box changed: the flag follows a change between the two state images.
void OnItemChanged(EventList& list, const EventListControls& controls, const NMLISTVIEW& change)
{
    const UINT newImage = change.uNewState & LVIS_STATEIMAGEMASK;
    const UINT oldImage = change.uOldState & LVIS_STATEIMAGEMASK;
    const DWORD index = static_cast<DWORD>(change.lParam);
    // A new row gets its first state image as a change from 0 to unchecked. That is no click, and
    // without the first test it would clear the flag of an event that is on.
    if (oldImage != 0 && index >= 1 && index <= EventPositions) {
        BYTE& flag = list.m_flags[index - 1];
        // Comparing with the flag tells a click from a refresh: RefreshControls() sets check marks
        // from the flags, so these already agree and OK stays as it is.
        if (newImage == kUnchecked && flag != 0) {
            flag = 0;
            EnableWindow(controls.m_okButton, TRUE);
        } else if (newImage == kChecked && flag == 0) {
            flag = 1;
            EnableWindow(controls.m_okButton, TRUE);
        }
    }
    UpdateLevelBoxes(list, controls);
}

// The box still shows the state from before the click, because BS_3STATE does not change by
// itself. A partly set level counts as not checked, so clicking it switches the whole level on,
// and the next click switches it off.
void OnLevelBoxClick(EventList& list, const EventListControls& controls, size_t level)
{
    HWND box = controls.m_levelBoxes[level];
    const bool wasChecked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    list.SetLevelEvents(EventLevels[level].table, !wasChecked);
    SendMessageA(box, BM_SETCHECK, wasChecked ? BST_UNCHECKED : BST_CHECKED, 0);
    // Brings the rows in line with the changed flags and works out the level boxes again from
    // them.
    list.RefreshControls(0);
    // The refresh finds flags and rows in agreement and so does not enable OK; it has to be done
    // here.
    EnableWindow(controls.m_okButton, TRUE);
}

} // namespace

bool EventListWindows::Handles(const Evaluator& evaluator) const
{
    return dynamic_cast<const EventList*>(&evaluator) != nullptr;
}

void EventListWindows::CreatePage(Evaluator& evaluator, HTREEITEM, const cpstring& caption, const cpstring& path,
                                  bool, HWND, Evaluator* parent)
{
    EventList& list = AsEventList(evaluator);
    // BuildTemplate() reads its caption from m_title, so the caption is handed over first, with no
    // templates, and the template is built afterwards.
    KeepWindowTemplates(list, caption, path, parent, {});
    list.m_windowTemplates = {BuildTemplate(list)};
}

void EventListWindows::Show(Evaluator& evaluator)
{
    EventList& list = AsEventList(evaluator);
    // Clicks write straight into m_flags, so the copy must be taken before the window opens;
    // Cancel restores from it.
    list.m_backup = list.m_flags;
    if (list.m_windowTemplates.empty())
        list.m_windowTemplates = {BuildTemplate(list)};
    // OnCommand() ends the dialog with 1 for OK and 2 for Cancel. Any result other than 1 leaves
    // the root unmarked.
    if (RunOwnWindow(list, EventListDialogProc, ForgetControls) == 1)
        MarkRootModified(list);
}

void EventListWindows::RefreshControls(Evaluator& evaluator, INT)
{
    EventList& list = AsEventList(evaluator);
    const EventListControls* controls = ControlsOf(list);
    if (!controls)
        return;
    for (int row = 0; row < ListView_GetItemCount(controls->m_listView); ++row) {
        // The flag is found through the row's stored index and not its number, because sorting and
        // gaps separate the two. Index 1 belongs to m_flags[0].
        const DWORD index = RowIndex(controls->m_listView, row);
        if (index >= 1 && index <= EventPositions)
            ListView_SetCheckState(controls->m_listView, row, list.m_flags[index - 1] != 0);
    }
    UpdateLevelBoxes(list, *controls);
}

// For 800 by 600 with buttons 80 wide, the list covers y = 40 to 550, OK is at x = 610 and Cancel
// at 700, both at y = 560. That leaves 10 pixels between them and 20 to the right edge.
void EventListWindows::Resize(Evaluator& evaluator, INT width, INT height)
{
    const EventListControls* controls = ControlsOf(evaluator);
    if (!controls)
        return;
    const int okWidth = GetWindowWidth(controls->m_okButton);
    const int cancelWidth = GetWindowWidth(controls->m_cancelButton);
    const int linkWidth = GetWindowWidth(controls->m_defaultsLink);
    constexpr UINT keep = SWP_NOZORDER | SWP_NOSIZE;
    SetWindowPos(controls->m_listView, nullptr, 10, 40, width - 20, height - 90, SWP_NOZORDER);
    SetWindowPos(controls->m_okButton, nullptr, width - cancelWidth - okWidth - 30, height - 40, 0, 0, keep);
    SetWindowPos(controls->m_cancelButton, nullptr, width - cancelWidth - 20, height - 40, 0, 0, keep);
    SetWindowPos(controls->m_sizeGrip, nullptr, width - 15, height - 15, 0, 0, keep);
    // The link's right edge stays 12 pixels from the window's, but does not go left of 598. With a
    // link 70 wide, x is 718 at width 800, and 528 at width 610 and at anything narrower.
    const int linkX = width >= 610 ? width - linkWidth - 12 : 598 - linkWidth;
    SetWindowPos(controls->m_defaultsLink, nullptr, linkX, 12, 0, 0, keep);
    for (HWND control : {controls->m_cancelButton, controls->m_okButton, controls->m_sizeGrip})
        InvalidateRect(control, nullptr, FALSE);
}

void EventListWindows::OnLoadDefaults(Evaluator& evaluator, UINT)
{
    const EventListControls* controls = ControlsOf(evaluator);
    if (!controls)
        return;
    // Any answer but OK leaves the window as it was.
    if (MessageBoxA(evaluator.m_hwnd, "Are you sure you want to set default values?", "Confirm Default Set",
                    MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    EnableWindow(controls->m_okButton, TRUE);
    evaluator.RefreshControls(1);
}

// Covers the level boxes alone. The rows are held in OnNotify(), which answers LVN_ITEMCHANGING
// according to RootEnabled().
void EventListWindows::EnableControls(Evaluator& evaluator, bool enable)
{
    if (const EventListControls* controls = ControlsOf(evaluator))
        for (HWND box : controls->m_levelBoxes)
            if (box)
                EnableWindow(box, enable);
}

bool EventListWindows::OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam)
{
    EventList& list = AsEventList(evaluator);
    const EventListControls* controls = ControlsOf(list);
    if (!controls || HIWORD(wParam) != BN_CLICKED)
        return false;
    const auto control = reinterpret_cast<HWND>(lParam);
    // Escape and the title bar's close box come as IDCANCEL without a control. They count as
    // Cancel, so the saved flags are put back before the dialog ends.
    if ((LOWORD(wParam) == IDCANCEL && !control) || (control && control == controls->m_cancelButton)) {
        list.m_flags = list.m_backup;
        EndDialog(window, 2);
    } else if (control && control == controls->m_okButton) {
        EndDialog(window, 1);
    } else if (control && control == controls->m_defaultsLink) {
        list.OnLoadDefaults(HIWORD(wParam));
    } else {
        for (size_t level = 0; level < EventLevelCount; ++level)
            if (control && control == controls->m_levelBoxes[level])
                OnLevelBoxClick(list, *controls, level);
    }
    return false;
}

INT EventListWindows::OnNotify(Evaluator& evaluator, HWND, WPARAM, NMHDR* header)
{
    EventList& list = AsEventList(evaluator);
    const EventListControls* controls = ControlsOf(list);
    if (!controls || !header)
        return 0;
    // TRUE is the answer by which a list view drops a change before making it, so this has to be
    // decided here and not in LVN_ITEMCHANGED, which comes afterwards.
    if (header->code == LVN_ITEMCHANGING && header->hwndFrom == controls->m_listView)
        return RootEnabled(list) ? FALSE : TRUE;
    if (header->code == LVN_ITEMCHANGED && header->hwndFrom == controls->m_listView) {
        OnItemChanged(list, *controls, *reinterpret_cast<const NMLISTVIEW*>(header));
        return 0;
    }
    // This notification comes from the header inside the list view, so its sender is not
    // m_listView and is not compared with it.
    if (header->code == HDN_ITEMCLICK)
        ListViewSorter::Sort(*reinterpret_cast<const NMHEADERA*>(header), controls->m_listView, CompareEventRows);
    return 0;
}

INT_PTR CALLBACK EventListWindows::EventListDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return OwnWindowProc(window, message, wParam, lParam, "lParam must point to a EventList", InitDialog);
}

// The table is a run of event indexes ended by 0. The box is checked if every listed event is on,
// unchecked if none is, and in between otherwise: 2 of 5 give BST_INDETERMINATE. Testing for none
// first makes an empty table come out unchecked.
void UpdateLevelCheckBox(const EventList& list, const DWORD* table, HWND box)
{
    size_t on = 0, count = 0;
    for (; *table != 0; ++table, ++count)
        if (list.m_flags[EventList::FlagPosition(*table)] != 0)
            ++on;
    const WPARAM state = on == 0 ? BST_UNCHECKED : on == count ? BST_CHECKED : BST_INDETERMINATE;
    SendMessageA(box, BM_SETCHECK, state, 0);
}

// The two values are row numbers, which RowIndex() turns into event indexes. Column 2 is sorted by
// the level's position and not by its text, which would put Dump before Error; the other columns
// go to the general comparison.
int CALLBACK CompareEventRows(LPARAM first, LPARAM second, LPARAM sortInfo)
{
    const auto& info = *reinterpret_cast<const ListViewSortInfo*>(sortInfo);
    if (info.column != 2)
        return ListViewSorter::CompareItems(first, second, sortInfo);
    const int a = LevelPosition(RowIndex(info.list, static_cast<int>(first)));
    const int b = LevelPosition(RowIndex(info.list, static_cast<int>(second)));
    const int order = a < b ? -1 : a > b ? 1 : 0;
    // Positions run from 0 for Error to 4 for Dump, and the sign is turned for ascending order:
    // Dump then comes first and Error after it.
    return info.ascending ? -order : order;
}
