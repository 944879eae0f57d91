// The page framework: the window side of every evaluator's page operations, installed for the
// editor's windows. Pages are child dialogs made from in-memory templates; a record's page creates the
// pages of its nested records and lists that stand in the navigation tree.
#pragma once

#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

class PageWindows : public EvaluatorWindows {
public:
    void DestroyWindowState(Evaluator& evaluator) override;
    void CreateWindow(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                      bool inlinePage, HWND parentWindow, Evaluator* parent) override;
    void Hide(Evaluator& evaluator) override;
    void Show(Evaluator& evaluator) override;
    void EnableControls(Evaluator& evaluator, bool enable) override;
    HWND CreatePageDialog(Evaluator& evaluator, HWND parent, DLGPROC procedure, LPARAM parameter,
                          bool withEdge) override;

    // The dialog procedure of the pages: the evaluator in DWL_USER; a destroyed page resets its state.
    static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
};

// Installs the page framework for the editor's windows while it lives.
class PageWindowsInstalled {
public:
    PageWindowsInstalled() { SetEvaluatorWindows(&m_windows); }
    ~PageWindowsInstalled() { SetEvaluatorWindows(nullptr); }
    PageWindowsInstalled(const PageWindowsInstalled&) = delete;
    PageWindowsInstalled& operator=(const PageWindowsInstalled&) = delete;

private:
    PageWindows m_windows;
};
