// The page framework: the window side of every evaluator's page operations, installed for the
// editor's windows. Pages are child dialogs made from in-memory templates. A record's operations go
// to its generated member page (MemberPage); an evaluator of a kind that another window library
// registered (list pages, members with windows of their own) goes to that library's windows; any
// other evaluator gets an empty page with its tree item.
#pragma once

#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

// The window side of one kind of evaluator other than records, registered with the framework.
class EvaluatorKindWindows : public EvaluatorWindows {
public:
    virtual bool Handles(const Evaluator& evaluator) const = 0;
};

// Registered kinds are asked before the member pages, the latest registered first; a kind stays
// registered until it is unregistered (KindWindowsRegistered does both).
void RegisterKindWindows(EvaluatorKindWindows& kind);
void UnregisterKindWindows(EvaluatorKindWindows& kind);

class KindWindowsRegistered {
public:
    explicit KindWindowsRegistered(EvaluatorKindWindows& kind) : m_kind(kind) { RegisterKindWindows(kind); }
    ~KindWindowsRegistered() { UnregisterKindWindows(m_kind); }
    KindWindowsRegistered(const KindWindowsRegistered&) = delete;
    KindWindowsRegistered& operator=(const KindWindowsRegistered&) = delete;

private:
    EvaluatorKindWindows& m_kind;
};

class PageWindows : public EvaluatorWindows {
public:
    void DestroyWindowState(Evaluator& evaluator) override;
    void CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                    bool inlinePage, HWND parentWindow, Evaluator* parent) override;
    void RefreshControls(Evaluator& evaluator, INT mode) override;
    INT GetWindowHeight(Evaluator& evaluator) override;
    void Hide(Evaluator& evaluator) override;
    void Show(Evaluator& evaluator) override;
    void Resize(Evaluator& evaluator, INT width, INT height) override;
    void OnAccelerator(Evaluator& evaluator, UINT command) override;
    void OnEnterKey(Evaluator& evaluator) override;
    void OnLoadDefaults(Evaluator& evaluator, UINT notifyCode) override;
    RECT* GetWindowRect(Evaluator& evaluator, RECT* rect) override;
    void SetParentWindow(Evaluator& evaluator, HWND parent) override;
    void EnableControls(Evaluator& evaluator, bool enable) override;
    void UpdateControlStates(Evaluator& evaluator) override;
    INT GetLabelWidth(Evaluator& evaluator) override;
    bool CommitControls(Evaluator& evaluator) override;
    void OnWindowDestroyed(Evaluator& evaluator) override;
    bool OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam) override;
    INT OnNotify(Evaluator& evaluator, HWND window, WPARAM controlId, NMHDR* header) override;
    HWND CreatePageDialog(Evaluator& evaluator, HWND parent, DLGPROC procedure, LPARAM parameter,
                          bool withEdge) override;

    // Shows the page in the Configuration tab of its root window below the header (the framework's Show).
    static void PlacePage(Evaluator& evaluator);
    // The dialog procedure of the empty pages: the evaluator in DWL_USER; a destroyed page resets its state.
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
