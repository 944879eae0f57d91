/*
 * Carries out the window operations of an evaluator by choosing who does the work. Most operations
 * first ask the registered kinds, then fall back to MemberPage for a member map, and last to a
 * plain default. CreatePage leads through CreatePageDialog to a dialog whose procedure keeps the
 * evaluator in its user data. When that window is destroyed, the procedure calls OnWindowDestroyed
 * and then DestroyWindowState. The list of registered kinds is shared by all evaluators, so a kind
 * must be registered before the first operation it is meant to handle.
 */
#include "ssh2/tallowin/pages/PageWindows.h"

#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/TemplateDialogs.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_parent.h>
#include <win/window_relations.h>

#include <cryptopp/cryptlib.h>

#include <algorithm>
#include <vector>

namespace {

// A local static is built on first use, so a kind can register from a static constructor in
// another source file. The list holds plain pointers and owns nothing: a kind must unregister
// before it is destroyed.
std::vector<EvaluatorKindWindows*>& RegisteredKinds()
{
    static std::vector<EvaluatorKindWindows*> kinds;
    return kinds;
}

EvaluatorKindWindows* KindOf(const Evaluator& evaluator)
{
    const std::vector<EvaluatorKindWindows*>& kinds = RegisteredKinds();
    // The search runs from the newest registration back. If A and then B are registered and both
    // handle an evaluator, B gets it, so a later kind can override an earlier one.
    for (auto kind = kinds.rbegin(); kind != kinds.rend(); ++kind)
        if ((*kind)->Handles(evaluator))
            return *kind;
    return nullptr;
}

MemberMapEvaluator* RecordOf(Evaluator& evaluator)
{
    return evaluator.IsMemberMap() ? dynamic_cast<MemberMapEvaluator*>(&evaluator) : nullptr;
}

} // namespace

void RegisterKindWindows(EvaluatorKindWindows& kind)
{
    RegisteredKinds().push_back(&kind);
}

void UnregisterKindWindows(EvaluatorKindWindows& kind)
{
    std::vector<EvaluatorKindWindows*>& kinds = RegisteredKinds();
    // Removes every entry for this kind, also when it was registered twice; an unregistered kind
    // changes nothing.
    kinds.erase(std::remove(kinds.begin(), kinds.end(), &kind), kinds.end());
}

HWND PageWindows::CreatePageDialog(Evaluator& evaluator, HWND parent, DLGPROC procedure, LPARAM parameter,
                                   bool withEdge)
{
    // The 50 by 50 size is only a start, as PlacePage or the owner sets the real one. DS_CONTROL
    // lets the page act as part of a surrounding dialog for the Tab key, and DS_NOFAILCREATE keeps
    // the dialog even if a control in it cannot be created.
    DialogTemplate page =
        EditorDialogTemplate(WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | DS_CONTROL | DS_NOFAILCREATE,
                             WS_EX_CONTROLPARENT | (withEdge ? WS_EX_STATICEDGE : 0), 0, 0, 50, 50, "EvaluatorsDialog");
    RootWindow* root = RootWindowOf(evaluator);
    // m_hwnd is assigned only after the call returns, so code that runs in WM_INITDIALOG must use
    // the window handle it is given.
    evaluator.m_hwnd = CreateTemplateDialog(root ? root->m_instance : nullptr, page, parent, procedure, parameter);
    // PageDialogProc draws the inline frame only while m_parented is set, so a new page starts
    // without one.
    evaluator.m_parented = 0;
    return evaluator.m_hwnd;
}

void PageWindows::CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption,
                             const cpstring& path, bool inlinePage, HWND parentWindow, Evaluator* parent)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->CreatePage(evaluator, parentItem, caption, path, inlinePage, parentWindow, parent);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).CreatePage(parentItem, caption, path, inlinePage, parentWindow, parent);
    RootWindow* root = RootWindowOf(evaluator);
    // An evaluator that already has its own window is left alone, which makes a repeated call
    // harmless.
    if (!root || evaluator.HasOwnWindow())
        return;
    evaluator.ResetWindowState();
    evaluator.m_title.assign(caption);
    evaluator.m_subtitle.assign(path);
    evaluator.m_parent = parent;
    // An inline page gets neither the static edge nor an entry of its own under parentItem.
    evaluator.CreatePageDialog(parentWindow, PageProc, reinterpret_cast<LPARAM>(&evaluator), !inlinePage);
    if (!inlinePage)
        root->InsertEvaluator(parentItem, caption, 1, &evaluator);
}

void PageWindows::DestroyWindowState(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->DestroyWindowState(evaluator);
    if (MemberMapEvaluator* record = RecordOf(evaluator); record && record->m_backgroundBrush) {
        DeleteObject(record->m_backgroundBrush);
        // Clearing the handle keeps a second call from deleting the same brush again.
        record->m_backgroundBrush = nullptr;
    }
}

void PageWindows::RefreshControls(Evaluator& evaluator, INT mode)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->RefreshControls(evaluator, mode);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        MemberPage(*record).WriteValues(mode);
}

INT PageWindows::GetWindowHeight(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->GetWindowHeight(evaluator);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).GetWindowHeight();
    return 0;
}

void PageWindows::Hide(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->Hide(evaluator);
    if (evaluator.m_hwnd)
        ShowWindow(evaluator.m_hwnd, SW_HIDE);
}

void PageWindows::Show(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->Show(evaluator);
    PlacePage(evaluator);
}

void PageWindows::PlacePage(Evaluator& evaluator)
{
    RootWindow* root = RootWindowOf(evaluator);
    if (!root || !evaluator.m_hwnd || !root->m_configurationPage || !root->m_currentPage)
        return;
    HWND tab = root->m_configurationPage;
    RECT frame{}, client{}, splitter{};
    HWND bar = FindWindowExA(tab, nullptr, "Static", "");
    // If the bar or one of the rectangles cannot be had, the page stays as it was, neither moved
    // nor shown.
    if (!::GetWindowRect(tab, &frame) || !GetClientRect(tab, &client) || !bar || !::GetWindowRect(bar, &splitter))
        return;
    // The bar's rectangle is in screen coordinates, while SetWindowPos places a child in its
    // parent's client coordinates.
    ScreenToClientRect(GetParent(evaluator.m_hwnd), splitter);
    const INT height = frame.bottom - frame.top;
    const INT width = client.right - splitter.right - 4;
    Evaluator& current = *root->m_currentPage;
    const INT description = root->SetHeaderDescription(current.m_headerText, width - 10);
    const INT d = description ? description + 10 : 0;
    // The page starts below the header and any description. With a height of 500 and a description
    // of 30, d is 40, the top 78 and the page height 420; without one they are 38 and 460. Both
    // end at 498, 2 short of the full height.
    SetWindowPos(current.m_hwnd, nullptr, splitter.right, d + 38, width, height - d - 40,
                 SWP_NOZORDER | SWP_DEFERERASE);
    InvalidateRect(root->m_headerDescription, nullptr, TRUE);
    ShowWindow(evaluator.m_hwnd, SW_SHOW);
    root->SetHeaderTitle(evaluator.m_title);
    root->SetHeaderPath(evaluator.m_subtitle);
    evaluator.UpdateControlStates();
    root->PlaceHeaderButton();
}

void PageWindows::Resize(Evaluator& evaluator, INT width, INT height)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->Resize(evaluator, width, height);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        MemberPage(*record).Resize();
}

void PageWindows::OnAccelerator(Evaluator& evaluator, UINT command)
{
    // Only registered kinds react to accelerators; for a member page the command has no effect
    // here.
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        kind->OnAccelerator(evaluator, command);
}

void PageWindows::OnEnterKey(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->OnEnterKey(evaluator);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        MemberPage(*record).OnEnterKey();
}

void PageWindows::OnLoadDefaults(Evaluator& evaluator, UINT notifyCode)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->OnLoadDefaults(evaluator, notifyCode);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        MemberPage(*record).OnLoadDefaults();
}

RECT* PageWindows::GetWindowRect(Evaluator& evaluator, RECT* rect)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->GetWindowRect(evaluator, rect);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).GetWindowRect(rect);
    return EvaluatorWindows::GetWindowRect(evaluator, rect);
}

void PageWindows::SetParentWindow(Evaluator& evaluator, HWND parent)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->SetParentWindow(evaluator, parent);
    // Member pages take this path too, as moving the dialog window carries its child controls
    // along.
    if (evaluator.m_hwnd)
        SetParent(evaluator.m_hwnd, parent);
}

void PageWindows::EnableControls(Evaluator& evaluator, bool enable)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->EnableControls(evaluator, enable);
    MemberMapEvaluator* record = RecordOf(evaluator);
    if (!record)
        return;
    for (auto& [name, member] : record->GetMemberMap().Index()) {
        // A member may lack some of these three windows, so each handle is tested first.
        for (HWND window : {member.m_label, member.m_control, member.m_extraControl})
            if (window)
                EnableWindow(window, enable);
        // The nested evaluator is asked through its own EnableControls, since its controls belong
        // to its own member map and not to this one.
        if (member.m_kind == KindNested && member.m_nested)
            member.m_nested->EnableControls(enable);
    }
}

void PageWindows::UpdateControlStates(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->UpdateControlStates(evaluator);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        MemberPage(*record).UpdateControlStates();
}

// A member page has nothing to finish when its window goes.
void PageWindows::OnWindowDestroyed(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        kind->OnWindowDestroyed(evaluator);
}

INT PageWindows::GetLabelWidth(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->GetLabelWidth(evaluator);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).GetLabelWidth();
    return 0;
}

bool PageWindows::CommitControls(Evaluator& evaluator)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->CommitControls(evaluator);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).CommitControls();
    // An evaluator without controls to read back counts as committed. False would stop the
    // enclosing page, because MemberPage::CommitControls gives up at the first nested refusal.
    return true;
}

bool PageWindows::OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->OnCommand(evaluator, window, wParam, lParam);
    // The two results have opposite senses: MemberPage answers 0 where this method reports true,
    // while a kind's bool is passed on unchanged.
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).OnCommand(window, wParam, lParam) == 0;
    return false;
}

INT PageWindows::OnNotify(Evaluator& evaluator, HWND window, WPARAM controlId, NMHDR* header)
{
    if (EvaluatorKindWindows* kind = KindOf(evaluator))
        return kind->OnNotify(evaluator, window, controlId, header);
    if (MemberMapEvaluator* record = RecordOf(evaluator))
        return MemberPage(*record).OnNotify(window, controlId, header);
    return 0;
}

// Serves evaluators that are neither a registered kind nor a member map; it only ties the window
// to its evaluator and reports the window's end.
INT_PTR CALLBACK PageWindows::PageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to an Evaluator");
        SetWindowLongPtrA(page, DWLP_USER, lParam);
        reinterpret_cast<Evaluator*>(lParam)->m_font = reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0));
        // Nonzero lets the dialog manager set the default focus, unlike the member pages'
        // procedure, which returns 0.
        return 1;
    }
    auto* evaluator = reinterpret_cast<Evaluator*>(GetWindowLongPtrA(page, DWLP_USER));
    // Messages that come before WM_INITDIALOG has stored the pointer are left to default handling.
    if (!evaluator)
        return 0;
    if (message == WM_DESTROY) {
        // The notification comes first, so a kind can still use its window state before
        // DestroyWindowState releases it.
        evaluator->OnWindowDestroyed();
        evaluator->DestroyWindowState();
        return 0;
    }
    return 0;
}
