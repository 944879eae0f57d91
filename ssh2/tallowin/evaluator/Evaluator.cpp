#include "ssh2/tallowin/evaluator/Evaluator.h"

Evaluator::Evaluator() : m_title(GetACP()), m_subtitle(GetACP())
{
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
    m_layoutTop = other.m_layoutTop;
    m_hwnd = other.m_hwnd;
    m_layoutHeight = other.m_layoutHeight;
    m_treeItem = other.m_treeItem;
    m_layoutWidth = other.m_layoutWidth;
    m_visible = other.m_visible;
    return *this;
}

void Evaluator::ClearWindowState()
{
    m_hwnd = nullptr;
    m_treeItem = nullptr;
    m_layoutTop = 0;
    m_layoutHeight = 0;
    m_layoutWidth = 0;
    m_parented = 0;
    m_visible = 1;
}

void Evaluator::ResetWindowState()
{
    ClearWindowState();
}

void Evaluator::DestroyWindowState()
{
    ResetWindowState();
}

void Evaluator::SetRoot(RootEvaluator* root, DWORD cookie)
{
    m_root = root;
    m_rootCookie = cookie;
}

// The page window itself is shown, hidden and re-parented by the window layer; the node keeps
// the state that the layer reads.
void Evaluator::Hide() {}

void Evaluator::Show()
{
    UpdateControlStates();
}

void Evaluator::SetParentWindow(HWND)
{
    m_parented = 1;
}

bool Evaluator::IsMemberMap() const { return false; }
bool Evaluator::HasSubPages() const { return false; }
bool Evaluator::HasHelpText() const { return false; }
void Evaluator::ArrangeControls() {}
bool Evaluator::HasOwnWindow() const { return false; }
INT Evaluator::GetLabelWidth() { return 0; }
bool Evaluator::CommitControls() { return true; }
bool Evaluator::OnCommand(UINT, WPARAM, LPARAM) { return false; }
INT Evaluator::OnNotify(UINT, WPARAM, LPARAM) { return 0; }
