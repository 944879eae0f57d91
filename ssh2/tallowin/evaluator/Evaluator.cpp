#include "ssh2/tallowin/evaluator/Evaluator.h"

#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

Evaluator::Evaluator() : m_caption(GetACP()), m_path(GetACP())
{
    ClearWindowState();
}

Evaluator& Evaluator::operator=(const Evaluator& other)
{
    if (this == &other)
        return *this;
    m_description = other.m_description;
    m_caption.assign(other.m_caption);
    m_path.assign(other.m_path);
    m_inline = other.m_inline;
    m_root = other.m_root;
    m_rootCookie = other.m_rootCookie;
    m_splitterWindow = other.m_splitterWindow;
    m_hWnd = other.m_hWnd;
    m_font = other.m_font;
    m_treeItem = other.m_treeItem;
    m_parent = other.m_parent;
    m_enabled = other.m_enabled;
    return *this;
}

void Evaluator::ClearWindowState()
{
    m_hWnd = nullptr;
    m_font = nullptr;
    m_splitterWindow = nullptr;
    m_treeItem = nullptr;
    m_parent = nullptr;
    m_inline = 0;
    m_enabled = true;
}

void Evaluator::ResetWindowState()
{
    ClearWindowState();
}

void Evaluator::DestroyWindowState()
{
    InstalledEvaluatorWindows().DestroyWindowState(*this);
    ResetWindowState();
}

void Evaluator::SetRoot(RootEvaluator* root, UINT_PTR cookie)
{
    m_root = root;
    m_rootCookie = cookie;
}

void Evaluator::CreateWindow(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                             HWND parentWindow, Evaluator* parent)
{
    InstalledEvaluatorWindows().CreateWindow(*this, parentItem, caption, path, inlinePage, parentWindow, parent);
}

void Evaluator::RefreshControls(INT mode) { InstalledEvaluatorWindows().RefreshControls(*this, mode); }
void Evaluator::CollectMemberColumns(ColumnTexts&, ColumnTexts&, const std::string&) {}
INT Evaluator::GetWindowHeight() { return InstalledEvaluatorWindows().GetWindowHeight(*this); }
void Evaluator::Hide() { InstalledEvaluatorWindows().Hide(*this); }
void Evaluator::Show() { InstalledEvaluatorWindows().Show(*this); }
void Evaluator::Resize(INT width, INT height) { InstalledEvaluatorWindows().Resize(*this, width, height); }
void Evaluator::OnButton(UINT command) { InstalledEvaluatorWindows().OnButton(*this, command); }
void Evaluator::OnEnterKey() { InstalledEvaluatorWindows().OnEnterKey(*this); }
void Evaluator::OnLoadDefaults(UINT notifyCode) { InstalledEvaluatorWindows().OnLoadDefaults(*this, notifyCode); }
RECT* Evaluator::GetWindowRect(RECT* rect) { return InstalledEvaluatorWindows().GetWindowRect(*this, rect); }

void Evaluator::SetParentWindow(HWND parent)
{
    m_inline = 1;
    InstalledEvaluatorWindows().SetParentWindow(*this, parent);
}

void Evaluator::EnableControls(bool enable) { InstalledEvaluatorWindows().EnableControls(*this, enable); }
bool Evaluator::IsMemberMap() const { return false; }
bool Evaluator::HasSubPages() const { return false; }
void Evaluator::UpdateControlStates() { InstalledEvaluatorWindows().UpdateControlStates(*this); }
bool Evaluator::HasHelpText() const { return false; }
void Evaluator::ToggleAllHelp(bool expand) { InstalledEvaluatorWindows().ToggleAllHelp(*this, expand); }
bool Evaluator::HasOwnWindow() const { return false; }
INT Evaluator::GetLabelWidth() { return InstalledEvaluatorWindows().GetLabelWidth(*this); }
bool Evaluator::CommitControls() { return InstalledEvaluatorWindows().CommitControls(*this); }
bool Evaluator::QueryClose() { return true; }

bool Evaluator::OnCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    return InstalledEvaluatorWindows().OnCommand(*this, window, wParam, lParam);
}

INT Evaluator::OnNotify(HWND window, WPARAM controlId, NMHDR* header)
{
    return InstalledEvaluatorWindows().OnNotify(*this, window, controlId, header);
}

HWND Evaluator::CreatePageDialog(HWND parent, DLGPROC procedure, LPARAM parameter, bool withEdge)
{
    return InstalledEvaluatorWindows().CreatePageDialog(*this, parent, procedure, parameter, withEdge);
}
