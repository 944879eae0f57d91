/*
 * Implements the base settings node as a thin layer over the installed window implementation. Most
 * page operations pass the node itself to InstalledEvaluatorWindows(), looked up at each call, so
 * a node holds no pointer to the implementation and a newly installed one takes effect at the next
 * call. The questions about what kind of node this is answer false here, and derived classes
 * override them. The window state sits in the node's own members, where an implementation reaches
 * it through the reference it receives.
 */
#include "ssh2/tallowin/evaluator/Evaluator.h"

#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

Evaluator::Evaluator() : m_title(GetACP()), m_subtitle(GetACP())
{
    // Calls the non-virtual helper because a virtual ResetWindowState called from this constructor
    // could not reach a derived override.
    ClearWindowState();
}

Evaluator& Evaluator::operator=(const Evaluator& other)
{
    if (this == &other)
        return *this;
    m_headerText = other.m_headerText;
    m_title.assign(other.m_title);
    m_subtitle.assign(other.m_subtitle);
    m_parented = other.m_parented;
    m_root = other.m_root;
    m_rootCookie = other.m_rootCookie;
    m_splitterWindow = other.m_splitterWindow;
    // Only the handle values are copied: afterwards both nodes refer to the same window, font and
    // tree item, and no window is created.
    m_hwnd = other.m_hwnd;
    m_font = other.m_font;
    m_treeItem = other.m_treeItem;
    m_parent = other.m_parent;
    m_visible = other.m_visible;
    return *this;
}

// Leaves m_root and m_rootCookie alone, so a node keeps the root given by SetRoot after its page
// is gone. No handle is closed here; a window still open would merely be forgotten.
void Evaluator::ClearWindowState()
{
    m_hwnd = nullptr;
    m_font = nullptr;
    m_splitterWindow = nullptr;
    m_treeItem = nullptr;
    m_parent = nullptr;
    m_parented = 0;
    m_visible = true;
}

void Evaluator::ResetWindowState()
{
    ClearWindowState();
}

void Evaluator::DestroyWindowState()
{
    // The hook must run before the reset, while m_hwnd, m_treeItem and the other members still
    // hold their values. The reset is the virtual one, so a derived class's own cleanup runs too.
    InstalledEvaluatorWindows().DestroyWindowState(*this);
    ResetWindowState();
}

void Evaluator::SetRoot(RootEvaluator* root, UINT_PTR cookie)
{
    m_root = root;
    m_rootCookie = cookie;
}

void Evaluator::CreatePage(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                           HWND parentWindow, Evaluator* parent)
{
    InstalledEvaluatorWindows().CreatePage(*this, parentItem, caption, path, inlinePage, parentWindow, parent);
}

void Evaluator::RefreshControls(INT mode) { InstalledEvaluatorWindows().RefreshControls(*this, mode); }
void Evaluator::CollectMemberColumns(ColumnTexts&, ColumnTexts&, const std::string&) {}
INT Evaluator::GetWindowHeight() { return InstalledEvaluatorWindows().GetWindowHeight(*this); }
void Evaluator::Hide() { InstalledEvaluatorWindows().Hide(*this); }
void Evaluator::Show() { InstalledEvaluatorWindows().Show(*this); }
void Evaluator::Resize(INT width, INT height) { InstalledEvaluatorWindows().Resize(*this, width, height); }
void Evaluator::OnAccelerator(UINT command) { InstalledEvaluatorWindows().OnAccelerator(*this, command); }
void Evaluator::OnEnterKey() { InstalledEvaluatorWindows().OnEnterKey(*this); }
void Evaluator::OnLoadDefaults(UINT notifyCode) { InstalledEvaluatorWindows().OnLoadDefaults(*this, notifyCode); }
RECT* Evaluator::GetWindowRect(RECT* rect) { return InstalledEvaluatorWindows().GetWindowRect(*this, rect); }

void Evaluator::SetParentWindow(HWND parent)
{
    // Set before the hook, so the implementation already sees the node as embedded. It becomes 1
    // even when the default implementation does nothing, and returns to 0 with the next reset.
    m_parented = 1;
    InstalledEvaluatorWindows().SetParentWindow(*this, parent);
}

void Evaluator::EnableControls(bool enable) { InstalledEvaluatorWindows().EnableControls(*this, enable); }
bool Evaluator::IsMemberMap() const { return false; }
bool Evaluator::HasSubPages() const { return false; }
void Evaluator::UpdateControlStates() { InstalledEvaluatorWindows().UpdateControlStates(*this); }
bool Evaluator::HasHelpText() const { return false; }
void Evaluator::ArrangeControls() {}
bool Evaluator::HasOwnWindow() const { return false; }
INT Evaluator::GetLabelWidth() { return InstalledEvaluatorWindows().GetLabelWidth(*this); }
bool Evaluator::CommitControls() { return InstalledEvaluatorWindows().CommitControls(*this); }
void Evaluator::OnWindowDestroyed() { InstalledEvaluatorWindows().OnWindowDestroyed(*this); }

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
