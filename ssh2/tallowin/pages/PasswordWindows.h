// The window side of password members: no page of their own, a link on the parent's page that opens
// the password dialog. Registered with the page framework for every PasswordEvaluator.
#pragma once

#include "ssh2/tallowin/pages/PageWindows.h"

class PasswordWindows : public EvaluatorKindWindows {
public:
    bool Handles(const Evaluator& evaluator) const override;
    // No window: the member keeps the caption and the path it is given.
    void CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                    bool inlinePage, HWND parentWindow, Evaluator* parent) override;
    // Runs the password dialog over the main window; OK marks the settings modified.
    void Show(Evaluator& evaluator) override;
    // (-1, -1, -1, -1): no page.
    RECT* GetWindowRect(Evaluator& evaluator, RECT* rect) override;
    INT GetWindowHeight(Evaluator& evaluator) override;
};

class PasswordWindowsRegistered {
public:
    PasswordWindowsRegistered() : m_registered(m_windows) {}

private:
    PasswordWindows m_windows;
    KindWindowsRegistered m_registered;
};
