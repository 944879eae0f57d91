/*
 * Serves password members through a modal dialog instead of a page: CreatePage only stores the two
 * texts, Show runs the dialog, and the size queries answer -1 where a page would give its
 * rectangle or height.
 */
#include "ssh2/tallowin/pages/PasswordWindows.h"

#include "ssh2/tallowin/dialogs/PasswordDialog.h"
#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"
#include "ssh2/tallowin/pages/RootWindow.h"

bool PasswordWindows::Handles(const Evaluator& evaluator) const
{
    return dynamic_cast<const PasswordEvaluator*>(&evaluator) != nullptr;
}

void PasswordWindows::CreatePage(Evaluator& evaluator, HTREEITEM, const cpstring& caption, const cpstring& path,
                                 bool, HWND, Evaluator*)
{
    evaluator.m_title.assign(caption);
    evaluator.m_subtitle.assign(path);
}

void PasswordWindows::Show(Evaluator& evaluator)
{
    RootWindow* root = RootWindowOf(evaluator);
    auto& member = dynamic_cast<PasswordEvaluator&>(evaluator);
    // The dialog runs even when there is no root window; it then gets a null instance and owner,
    // and OK marks nothing.
    if (RunPasswordDialog(member, root ? root->m_instance : nullptr, root ? root->m_window : nullptr) == IDOK &&
        root)
        root->MarkModified();
}

RECT* PasswordWindows::GetWindowRect(Evaluator&, RECT* rect)
{
    *rect = RECT{-1, -1, -1, -1};
    return rect;
}

INT PasswordWindows::GetWindowHeight(Evaluator&)
{
    return -1;
}
