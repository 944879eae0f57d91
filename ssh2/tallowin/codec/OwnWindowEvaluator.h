// The base of the members edited in a window of their own (event lists, client key lists) rather
// than on their parent's page. Their window operations go to the windows installed for their kind
// (OwnWindows.h), never to the page framework; the operations of a page answer as for a member
// without one: no height, no rectangle, nothing to hide, commit or lay out.
#pragma once

#include "ssh2/tallowin/codec/OwnWindows.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"

#include <vector>

class OwnWindowEvaluator : public Evaluator {
public:
    // Copies the evaluator texts, the window state and the templates.
    OwnWindowEvaluator& operator=(const OwnWindowEvaluator& other);

    bool HasOwnWindow() const override;

    // Builds the window templates (nothing is shown); Show runs the window modally.
    void CreateWindow(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                      HWND parentWindow, Evaluator* parent) override;
    void Show() override;
    void RefreshControls(INT mode) override;
    void Resize(INT width, INT height) override;
    void OnLoadDefaults(UINT notifyCode) override;
    void EnableControls(bool enable) override;
    void UpdateControlStates() override;
    bool OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    INT OnNotify(HWND window, WPARAM controlId, NMHDR* header) override;

    INT GetWindowHeight() override;
    void Hide() override;
    void OnButton(UINT command) override;
    void OnEnterKey() override;
    RECT* GetWindowRect(RECT* rect) override;
    void ToggleAllHelp(bool expand) override;
    INT GetLabelWidth() override;
    bool CommitControls() override;

    // The serialised dialog templates of the member's windows, made by CreateWindow (the main window's
    // first), replacing earlier ones.
    std::vector<std::vector<BYTE>> m_windowTemplates;

protected:
    explicit OwnWindowEvaluator(OwnWindowKind kind) : m_kind(kind) {}

private:
    EvaluatorWindows& Windows() const { return InstalledOwnWindows(m_kind); }

    OwnWindowKind m_kind;
};
