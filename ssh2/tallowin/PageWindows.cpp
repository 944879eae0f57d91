/*
 * Creates, shows, enables and tears down the editor's pages, which are child dialogs tied to their
 * evaluators. Creating a page stores its caption, path and parent, makes the dialog and, unless
 * the page is inline, enters it in the tree and goes on to the pages of nested members. The dialog
 * keeps a plain pointer to its evaluator, through which the page procedure forwards commands and
 * notifications. An evaluator must therefore outlive its window, and it needs a root window before
 * its page can be created or shown.
 */
#include "ssh2/tallowin/PageWindows.h"

#include "ssh2/tallowin/RootWindow.h"
#include "ssh2/tallowin/TemplateDialogs.h"
#include "ssh2/tallowin/WindowErrors.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/window_relations.h>

#include <cryptopp/cryptlib.h>

namespace {

std::string Narrow(const std::u16string& text)
{
    return WideAnsi(text);
}

// The pages of the nested members of a record that stand in the tree: not inline, no window of their own.
void CreateNestedPages(MemberMapEvaluator& record, HWND parentWindow)
{
    for (const MemberMap::OrderEntry& entry : record.GetMemberMap().Order()) {
        // A separator has no member behind it and becomes null, so the test below skips it
        // together with names the map does not find.
        MemberInfo* member = entry.separator ? nullptr : record.GetMemberMap().Find(entry.name);
        if (!member || !member->m_nested || member->m_inline || member->m_nested->HasOwnWindow())
            continue;
        Evaluator& nested = *member->m_nested;
        // The root is handed down first because CreateWindow returns without doing anything when
        // the evaluator has no root window.
        nested.SetRoot(record.m_root, record.m_rootCookie);
        nested.m_description = member->m_help;
        const std::string key = Narrow(member->m_name);
        // Paths are dotted from the top: member "b" in a record with path "a" gets "a.b", and in a
        // record with an empty path just "b".
        const cpstring path = AnsiText(record.m_path.empty() ? key : std::string(record.m_path) + "." + key);
        // The nested page hangs under the record's tree item but gets the same parent window as
        // the record's own page, so pages are siblings as windows and nested only in the tree.
        nested.CreateWindow(record.m_treeItem, AnsiText(Narrow(member->CaptionOrName())), path, false,
                            parentWindow, &record);
    }
}

} // namespace

// Makes the dialog from a template and records its handle in the evaluator. The 50 by 50 size is
// only a start, since Show computes the real one, and the styles passed here do not include
// WS_VISIBLE. DS_NOFAILCREATE lets the dialog come up even if one of its controls cannot be
// created.
HWND PageWindows::CreatePageDialog(Evaluator& evaluator, HWND parent, DLGPROC procedure, LPARAM parameter,
                                   bool withEdge)
{
    DialogTemplate page =
        EditorDialogTemplate(WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | DS_CONTROL | DS_NOFAILCREATE,
                             WS_EX_CONTROLPARENT | (withEdge ? WS_EX_STATICEDGE : 0), 0, 0, 50, 50, "EvaluatorsDialog");
    RootWindow* root = RootWindowOf(evaluator);
    evaluator.m_hWnd = CreateTemplateDialog(root ? root->m_instance : nullptr, page, parent, procedure, parameter);
    evaluator.m_inline = 0;
    return evaluator.m_hWnd;
}

void PageWindows::CreateWindow(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption,
                               const cpstring& path, bool inlinePage, HWND parentWindow, Evaluator* parent)
{
    RootWindow* root = RootWindowOf(evaluator);
    if (!root)
        return;
    // Caption, path and parent are set before the dialog exists, because PageProc already receives
    // this evaluator while the dialog is being created.
    evaluator.m_caption.assign(caption);
    evaluator.m_path.assign(path);
    evaluator.m_parent = parent;
    evaluator.CreatePageDialog(parentWindow, PageProc, reinterpret_cast<LPARAM>(&evaluator), !inlinePage);
    if (inlinePage)
        return;
    root->InsertEvaluator(parentItem, caption, evaluator.HasSubPages() ? 0 : 1, &evaluator);
    // This follows the tree insertion because the nested pages use the record's tree item as their
    // parent.
    if (auto* record = dynamic_cast<MemberMapEvaluator*>(&evaluator))
        CreateNestedPages(*record, parentWindow);
}

void PageWindows::DestroyWindowState(Evaluator& evaluator)
{
    if (auto* record = dynamic_cast<MemberMapEvaluator*>(&evaluator); record && record->m_backgroundBrush) {
        DeleteObject(record->m_backgroundBrush);
        // Cleared so that a second call does not delete the same brush again.
        record->m_backgroundBrush = nullptr;
    }
}

void PageWindows::Hide(Evaluator& evaluator)
{
    if (evaluator.m_hWnd)
        ShowWindow(evaluator.m_hWnd, SW_HIDE);
}

// Lays out the current page to the right of the splitter and below the header, then shows the
// evaluator. The root's current page must already be this evaluator: size and description come
// from the current page, title and path from the argument.
void PageWindows::Show(Evaluator& evaluator)
{
    RootWindow* root = RootWindowOf(evaluator);
    if (!root || !evaluator.m_hWnd || !root->m_configurationPage || !root->m_currentPage)
        return;
    HWND tab = root->m_configurationPage;
    RECT frame{}, client{}, splitter{};
    HWND bar = FindWindowExA(tab, nullptr, "Static", "");
    if (!::GetWindowRect(tab, &frame) || !GetClientRect(tab, &client) || !bar || !::GetWindowRect(bar, &splitter))
        return;
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gave screen coordinates.
    ScreenToClientRect(GetParent(evaluator.m_hWnd), splitter);
    const INT height = frame.bottom - frame.top;
    const INT width = client.right - splitter.right - 4;
    Evaluator& current = *root->m_currentPage;
    const INT description = root->SetHeaderDescription(current.m_description, width - 10);
    // A description 30 high gives d = 40, so the page starts at 78 and is height - 80 high. With
    // no description it starts at 38. Either way the bottom edge lies at height - 2.
    const INT d = description ? description + 10 : 0;
    SetWindowPos(current.m_hWnd, nullptr, splitter.right, d + 38, width, height - d - 40,
                 SWP_NOZORDER | SWP_DEFERERASE);
    InvalidateRect(root->m_headerDescription, nullptr, TRUE);
    ShowWindow(evaluator.m_hWnd, SW_SHOW);
    root->SetHeaderTitle(evaluator.m_caption);
    root->SetHeaderPath(evaluator.m_path);
    evaluator.UpdateControlStates();
    root->PlaceHeaderButton();
}

// Switches the label, control and extra control of each member and descends into nested records.
// Evaluators that are not records have no member map and are left alone.
void PageWindows::EnableControls(Evaluator& evaluator, bool enable)
{
    auto* record = dynamic_cast<MemberMapEvaluator*>(&evaluator);
    if (!record)
        return;
    for (auto& [name, member] : record->GetMemberMap().Index()) {
        for (HWND window : {member.m_label, member.m_control, member.m_extraControl})
            if (window)
                EnableWindow(window, enable);
        if (member.m_kind == KindNested && member.m_nested)
            member.m_nested->EnableControls(enable);
    }
}

INT_PTR CALLBACK PageWindows::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to an Evaluator");
        SetWindowLongPtrA(page, DWLP_USER, lParam);
        reinterpret_cast<Evaluator*>(lParam)->m_font = reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0));
        return 1;
    }
    // Null until WM_INITDIALOG has stored the pointer. Windows sends some messages, such as
    // WM_SETFONT, before that, and they take the default handling.
    auto* evaluator = reinterpret_cast<Evaluator*>(GetWindowLongPtrA(page, DWLP_USER));
    if (!evaluator)
        return 0;
    if (message == WM_DESTROY) {
        evaluator->DestroyWindowState();
        return 0;
    }
    if (message == WM_COMMAND)
        return evaluator->OnCommand(page, wParam, lParam);
    if (message == WM_NOTIFY)
        return evaluator->OnNotify(page, wParam, reinterpret_cast<NMHDR*>(lParam));
    return 0;
}
