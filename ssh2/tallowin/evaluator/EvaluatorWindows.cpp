/*
 * Supplies the do-nothing window implementation and holds the pointer to the one in use. Evaluator
 * fetches it through InstalledEvaluatorWindows() for each page operation, so nodes work the same
 * with or without an editor. The defaults return neutral answers: zero sizes, messages not
 * handled, no dialog.
 */
#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

void EvaluatorWindows::DestroyWindowState(Evaluator&) {}
void EvaluatorWindows::CreatePage(Evaluator&, HTREEITEM, const cpstring&, const cpstring&, bool, HWND, Evaluator*) {}
void EvaluatorWindows::RefreshControls(Evaluator&, INT) {}
INT EvaluatorWindows::GetWindowHeight(Evaluator&) { return 0; }
void EvaluatorWindows::Hide(Evaluator&) {}
void EvaluatorWindows::Show(Evaluator&) {}
void EvaluatorWindows::Resize(Evaluator&, INT, INT) {}
void EvaluatorWindows::OnAccelerator(Evaluator&, UINT) {}
void EvaluatorWindows::OnEnterKey(Evaluator&) {}
void EvaluatorWindows::OnLoadDefaults(Evaluator&, UINT) {}

// Fills the caller's rectangle with zeros and returns the same pointer, so rect must not be null.
RECT* EvaluatorWindows::GetWindowRect(Evaluator&, RECT* rect)
{
    *rect = RECT{};
    return rect;
}

void EvaluatorWindows::SetParentWindow(Evaluator&, HWND) {}
void EvaluatorWindows::EnableControls(Evaluator&, bool) {}
void EvaluatorWindows::UpdateControlStates(Evaluator&) {}
INT EvaluatorWindows::GetLabelWidth(Evaluator&) { return 0; }
// True means no objection: with no controls to check, nothing stops OK.
bool EvaluatorWindows::CommitControls(Evaluator&) { return true; }
void EvaluatorWindows::OnWindowDestroyed(Evaluator&) {}
bool EvaluatorWindows::OnCommand(Evaluator&, HWND, WPARAM, LPARAM) { return false; }
INT EvaluatorWindows::OnNotify(Evaluator&, HWND, WPARAM, NMHDR*) { return 0; }
HWND EvaluatorWindows::CreatePageDialog(Evaluator&, HWND, DLGPROC, LPARAM, bool) { return nullptr; }

namespace {
EvaluatorWindows g_noWindows;
// Never null, which lets InstalledEvaluatorWindows() dereference it untested. Only the address is
// kept, so an implementation must be replaced by null or another one before it is destroyed.
EvaluatorWindows* g_windows = &g_noWindows;
} // namespace

void SetEvaluatorWindows(EvaluatorWindows* windows)
{
    g_windows = windows ? windows : &g_noWindows;
}

EvaluatorWindows& InstalledEvaluatorWindows()
{
    return *g_windows;
}
