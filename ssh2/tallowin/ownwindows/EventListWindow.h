// The event list window: the catalogued events in a list view with a check box per row, five
// three-state boxes that switch a level on or off as a whole, a "Load defaults" link, OK and Cancel.
// Every change goes straight into the list's flags; OK keeps them and marks the root modified,
// Cancel, Escape and the close box restore the selection that the window found when it opened.
#pragma once

#include "ssh2/tallowin/pages/PageWindows.h"

class EventList;

class EventListWindows : public EvaluatorKindWindows {
public:
    // Every EventList.
    bool Handles(const Evaluator& evaluator) const override;
    // Stores caption, path and parent and builds the window template; shows nothing.
    void CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                    bool inlinePage, HWND parentWindow, Evaluator* parent) override;
    // Runs the window modally, owned by the root's window.
    void Show(Evaluator& evaluator) override;
    // The row check boxes from the flags (the list has reset them first for mode 1 and 2).
    void RefreshControls(Evaluator& evaluator, INT mode) override;
    void Resize(Evaluator& evaluator, INT width, INT height) override;
    // Asks "Are you sure you want to set default values?"; on OK restores the defaults and enables OK.
    void OnLoadDefaults(Evaluator& evaluator, UINT notifyCode) override;
    // The five level boxes.
    void EnableControls(Evaluator& evaluator, bool enable) override;
    bool OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam) override;
    INT OnNotify(Evaluator& evaluator, HWND window, WPARAM controlId, NMHDR* header) override;

    static INT_PTR CALLBACK EventListDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// Unchecked when no event of the table is on (an empty table too), checked when all are,
// indeterminate otherwise.
void UpdateLevelCheckBox(const EventList& list, const DWORD* table, HWND box);
// The rows' order for a click on a column: "Type" by level position, the others by their texts
// (decimal numbers when both are digits only); sortInfo is a ListViewSortInfo.
int CALLBACK CompareEventRows(LPARAM first, LPARAM second, LPARAM sortInfo);
