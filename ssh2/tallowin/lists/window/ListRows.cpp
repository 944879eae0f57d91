/*
 * Fills the list view from the list's elements: an element names its member paths, is queried for
 * each path, and the answers become the cells of its row. Each row carries its element pointer,
 * which ties it to its entry after sorting has changed the order. The rows do not own the
 * elements, so a row must go when its entry does.
 */
#include "ssh2/tallowin/lists/window/ListRows.h"

#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/ListViewSorter.h"

#include <string>

namespace {

std::u16string WideOf(const std::string& ansi)
{
    return BytesToWideAnsi(ansi);
}

// The element's answer to the query of a member path, as ANSI text.
std::string ColumnText(SortedListEvaluatorBase& list, Evaluator& element, const std::string& path)
{
    ExpressionResult result;
    // Dereferences m_root, so the list must be attached to its window before rows are built.
    element.ProcessQuery(WideOf(path), *list.m_root, u"", u"*", result);
    std::u16string text;
    result.ToString(text, false);
    return WideAnsi(text);
}

// The columns of an element: a record's (MemberMapEvaluator::ListColumns); other elements have none.
void ElementColumns(Evaluator& element, ColumnTexts& titles, ColumnTexts& expressions)
{
    if (auto* record = dynamic_cast<MemberMapEvaluator*>(&element))
        record->ListColumns(titles, expressions, "");
}

// ElementColumns takes the titles first and the paths second. Both have the same type, so swapping
// them would compile and query captions as paths.
ColumnTexts PathsOf(Evaluator& element)
{
    ColumnTexts paths, captions;
    ElementColumns(element, captions, paths);
    return paths;
}

void SetCell(HWND listView, INT row, INT column, const std::string& text)
{
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPSTR>(text.c_str());
    SendMessageA(listView, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

} // namespace

namespace ListRows {

// Leaves the pending element in place, so the caller has to call DiscardNew, as CreatePage does.
// If none can be created, both outputs stay as they were.
void CollectColumns(SortedListEvaluatorBase& list, ColumnTexts& paths, ColumnTexts& captions)
{
    if (Evaluator* prototype = list.CreateNew())
        ElementColumns(*prototype, captions, paths);
}

// Column 0 creates the row and the other columns fill cells of the row index it returned, so it
// must come first. An element without columns gets no row.
void InsertRow(SortedListEvaluatorBase& list, Evaluator& element)
{
    const ColumnTexts paths = PathsOf(element);
    INT row = -1;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string text = ColumnText(list, element, paths[i]);
        if (i == 0) {
            LVITEMA item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            // The row count is the index after the last row: with rows 0 to 2 the new one becomes
            // 3.
            item.iItem = ListView_GetItemCount(list.m_listView);
            item.pszText = const_cast<LPSTR>(text.c_str());
            item.lParam = reinterpret_cast<LPARAM>(&element);
            row = ListView_InsertItem(list.m_listView, &item);
            if (row < 0)
                return;
        } else {
            SetCell(list.m_listView, row, static_cast<INT>(i), text);
        }
    }
}

// Leaves the row's element pointer and its place alone, so a changed value does not sort the row
// again.
void UpdateRow(SortedListEvaluatorBase& list, INT row, Evaluator& element)
{
    const ColumnTexts paths = PathsOf(element);
    for (std::size_t i = 0; i < paths.size(); ++i)
        SetCell(list.m_listView, row, static_cast<INT>(i), ColumnText(list, element, paths[i]));
}

void RefillRows(SortedListEvaluatorBase& list)
{
    ListView_DeleteAllItems(list.m_listView);
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        InsertRow(list, *list.ElementAt(i));
    NMHEADERA& click = list.m_lastColumnClick;
    // Null until a left click on a column header was kept; the rows then stay in list order.
    if (!click.hdr.hwndFrom)
        return;
    // The sort inverts the column's direction flag: invert it first, so that it ends as it was.
    HDITEMA column{};
    column.mask = HDI_LPARAM;
    if (!Header_GetItem(click.hdr.hwndFrom, click.iItem, &column))
        return;
    // For example 0 becomes -1 here, and the inversion within the sort brings it back to 0.
    column.lParam = ~column.lParam;
    Header_SetItem(click.hdr.hwndFrom, click.iItem, &column);
    ListViewSorter::Sort(click, list.m_listView, ListViewSorter::CompareItems);
}

INT SelectedRow(const SortedListEvaluatorBase& list)
{
    return ListView_GetNextItem(list.m_listView, -1, LVNI_SELECTED);
}

// Takes the -1 of SelectedRow directly and answers null. The pointer is good only as long as the
// entry is in the list.
Evaluator* ElementOfRow(const SortedListEvaluatorBase& list, INT row)
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (row < 0 || !ListView_GetItem(list.m_listView, &item))
        return nullptr;
    return reinterpret_cast<Evaluator*>(item.lParam);
}

} // namespace ListRows
