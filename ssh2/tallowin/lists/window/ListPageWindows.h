// The window side of every sorted list's page operations, registered with the page framework as the
// windows of one kind of evaluator: the list page (ListPage) with its entry editor (EntryEditor).
#pragma once

#include "ssh2/tallowin/pages/PageWindows.h"

class ListPageWindows : public EvaluatorKindWindows {
public:
    bool Handles(const Evaluator& evaluator) const override;

    void CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                    bool inlinePage, HWND parentWindow, Evaluator* parent) override;
    // Mode 0 refills the rows (modes 1 and 2 have reset the list before).
    void RefreshControls(Evaluator& evaluator, INT mode) override;
    INT GetWindowHeight(Evaluator& evaluator) override;
    void Hide(Evaluator& evaluator) override;
    void Show(Evaluator& evaluator) override;
    void Resize(Evaluator& evaluator, INT width, INT height) override;
    void OnAccelerator(Evaluator& evaluator, UINT command) override;
    void OnEnterKey(Evaluator& evaluator) override;
    void OnLoadDefaults(Evaluator& evaluator, UINT notifyCode) override;
    RECT* GetWindowRect(Evaluator& evaluator, RECT* rect) override;
    void EnableControls(Evaluator& evaluator, bool enable) override;
    void UpdateControlStates(Evaluator& evaluator) override;
    void OnWindowDestroyed(Evaluator& evaluator) override;
    bool OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam) override;
    INT OnNotify(Evaluator& evaluator, HWND window, WPARAM controlId, NMHDR* header) override;
};

// Registers the list pages with the page framework while it lives.
class ListPagesRegistered {
public:
    ListPagesRegistered() : m_registered(m_windows) {}

private:
    ListPageWindows m_windows;
    KindWindowsRegistered m_registered;
};
