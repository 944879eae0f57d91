#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"

OwnWindowEvaluator& OwnWindowEvaluator::operator=(const OwnWindowEvaluator& other)
{
    if (this == &other)
        return *this;
    Evaluator::operator=(other);
    m_windowTemplates = other.m_windowTemplates;
    return *this;
}

bool OwnWindowEvaluator::HasOwnWindow() const { return true; }

void OwnWindowEvaluator::CreateWindow(HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                                      bool inlinePage, HWND parentWindow, Evaluator* parent)
{
    Windows().CreateWindow(*this, parentItem, caption, path, inlinePage, parentWindow, parent);
}

void OwnWindowEvaluator::Show() { Windows().Show(*this); }
void OwnWindowEvaluator::RefreshControls(INT mode) { Windows().RefreshControls(*this, mode); }
void OwnWindowEvaluator::Resize(INT width, INT height) { Windows().Resize(*this, width, height); }
void OwnWindowEvaluator::OnLoadDefaults(UINT notifyCode) { Windows().OnLoadDefaults(*this, notifyCode); }
void OwnWindowEvaluator::EnableControls(bool enable) { Windows().EnableControls(*this, enable); }
void OwnWindowEvaluator::UpdateControlStates() { Windows().UpdateControlStates(*this); }

bool OwnWindowEvaluator::OnCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    return Windows().OnCommand(*this, window, wParam, lParam);
}

INT OwnWindowEvaluator::OnNotify(HWND window, WPARAM controlId, NMHDR* header)
{
    return Windows().OnNotify(*this, window, controlId, header);
}

INT OwnWindowEvaluator::GetWindowHeight() { return 0; }
void OwnWindowEvaluator::Hide() {}
void OwnWindowEvaluator::OnButton(UINT) {}
void OwnWindowEvaluator::OnEnterKey() {}

RECT* OwnWindowEvaluator::GetWindowRect(RECT* rect)
{
    *rect = RECT{};
    return rect;
}

void OwnWindowEvaluator::ToggleAllHelp(bool) {}
INT OwnWindowEvaluator::GetLabelWidth() { return 0; }
bool OwnWindowEvaluator::CommitControls() { return true; }
