#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"

void OwnWindowEvaluator::CreatePage(HWND, RootEvaluator* root, const cpstring& title, const cpstring& subtitle, INT,
                                    INT)
{
    m_root = root;
    m_title.assign(title);
    m_subtitle.assign(subtitle);
}

void OwnWindowEvaluator::RefreshControls(INT) {}
void OwnWindowEvaluator::CollectMemberColumns(ColumnTexts&, ColumnTexts&, const std::string&) {}
INT OwnWindowEvaluator::GetWindowHeight() { return 0; }
void OwnWindowEvaluator::Resize(INT, INT) {}
void OwnWindowEvaluator::OnAccelerator(UINT) {}
void OwnWindowEvaluator::OnEnterKey() {}
void OwnWindowEvaluator::OnLoadDefaults() {}

tagRECT* OwnWindowEvaluator::GetWindowRect(tagRECT* rect)
{
    *rect = tagRECT{};
    return rect;
}

void OwnWindowEvaluator::EnableControls(bool) {}
void OwnWindowEvaluator::UpdateControlStates() {}
bool OwnWindowEvaluator::HasOwnWindow() const { return true; }
void OwnWindowEvaluator::OnWindowDestroyed() {}
