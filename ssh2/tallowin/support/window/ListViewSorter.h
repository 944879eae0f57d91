// Sorting list views by a clicked column, and the striped rows of the editor's list views.
#pragma once

#include <windows.h>

struct ListViewSortInfo {
    bool ascending;
    int column;
    HWND list;
    bool numeric;  // every text of the column is digits only (the empty text included)
};

class ListViewSorter {
public:
    // Sorts the list by the column of a header click; the direction alternates with each sort of a
    // column (bit 0 of the header item's data). Right and middle clicks do nothing and return true.
    // False when the header item cannot be read or written; a failed sort throws CryptoPP::OS_Error.
    static bool Sort(const NMHEADERA& click, HWND list, PFNLVCOMPARE compare = CompareItems);
    // A column of numbers (digits only, the empty text included) compares as numbers; a column with any
    // other text compares all its texts as texts, so the order is the same whichever pairs are compared.
    static int CALLBACK CompareItems(LPARAM first, LPARAM second, LPARAM sortInfo);
};

// NM_CUSTOMDRAW of a list view in a dialog: odd rows tinted, one text colour; the dialog's message
// result is set for the stages it answers.
LRESULT OnListViewCustomDraw(HWND dialog, NMLVCUSTOMDRAW& draw);
