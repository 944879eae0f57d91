// A click on a column header of a list page's list view.
#pragma once

#include <windows.h>

// The rows are sorted by the column, and a left click is kept in lastColumnClick, so that a refilled
// list can be sorted the same way again. A right or middle click sorts nothing and is not kept (sorting
// again by it would turn the column's order).
void OnListColumnClick(HWND listView, NMHEADERA& lastColumnClick, const NMHEADERA& click);
