// EvaluatorWindows: the window side of the evaluators' page operations. The editor's window library
// installs its implementation with SetEvaluatorWindows before it builds a page. Where none is
// installed (the language, model and codec libraries and their tests), the default builds no page
// and answers every operation with nothing done.
#pragma once

#include "ssh2/tallowin/evaluator/Evaluator.h"

class EvaluatorWindows {
public:
    virtual ~EvaluatorWindows() = default;

    virtual void DestroyWindowState(Evaluator& evaluator);
    virtual void CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption,
                            const cpstring& path, bool inlinePage, HWND parentWindow, Evaluator* parent);
    virtual void RefreshControls(Evaluator& evaluator, INT mode);
    virtual INT GetWindowHeight(Evaluator& evaluator);
    virtual void Hide(Evaluator& evaluator);
    virtual void Show(Evaluator& evaluator);
    virtual void Resize(Evaluator& evaluator, INT width, INT height);
    virtual void OnAccelerator(Evaluator& evaluator, UINT command);
    virtual void OnEnterKey(Evaluator& evaluator);
    virtual void OnLoadDefaults(Evaluator& evaluator, UINT notifyCode);
    virtual RECT* GetWindowRect(Evaluator& evaluator, RECT* rect);
    virtual void SetParentWindow(Evaluator& evaluator, HWND parent);
    virtual void EnableControls(Evaluator& evaluator, bool enable);
    virtual void UpdateControlStates(Evaluator& evaluator);
    virtual INT GetLabelWidth(Evaluator& evaluator);
    virtual bool CommitControls(Evaluator& evaluator);
    virtual void OnWindowDestroyed(Evaluator& evaluator);
    virtual bool OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam);
    virtual INT OnNotify(Evaluator& evaluator, HWND window, WPARAM controlId, NMHDR* header);
    virtual HWND CreatePageDialog(Evaluator& evaluator, HWND parent, DLGPROC procedure, LPARAM parameter,
                                  bool withEdge);
};

// The installed implementation (not owned); null puts back the one that builds no page.
void SetEvaluatorWindows(EvaluatorWindows* windows);
EvaluatorWindows& InstalledEvaluatorWindows();
