// The rows of a list page's list view: one row per entry, one column per member of the element, and
// the element pointer in each row's item value, by which rows are found back (never by position).
#pragma once

#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"

#include <windows.h>

namespace ListRows {

// The member paths and captions of the list's columns, from a fresh element: the pending element
// (made when there is none), which is discarded afterwards.
void CollectColumns(SortedListEvaluatorBase& list, ColumnTexts& paths, ColumnTexts& captions);
// Appends a row for element at the end of the list view.
void InsertRow(SortedListEvaluatorBase& list, Evaluator& element);
// Sets every column text of row again from element.
void UpdateRow(SortedListEvaluatorBase& list, INT row, Evaluator& element);
// Rebuilds every row in list order, then sorts them again by the last clicked column, in the same
// direction, when the user sorted by one.
void RefillRows(SortedListEvaluatorBase& list);
// The first selected row, or -1.
INT SelectedRow(const SortedListEvaluatorBase& list);
// The element of row, or null when the list view cannot report it.
Evaluator* ElementOfRow(const SortedListEvaluatorBase& list, INT row);

} // namespace ListRows
