/*
 * Connects the page framework to the list page: each call arrives with a plain Evaluator, is cast
 * to the sorted list and passed to ListPage or ListRows. Handles decides which evaluators belong
 * here, and the unchecked casts rely on that answer. Most calls are dropped with a neutral result
 * when the root or the page window is absent.
 */
#include "ssh2/tallowin/lists/window/ListPageWindows.h"

#include "ssh2/tallowin/lists/window/ListPage.h"
#include "ssh2/tallowin/lists/window/ListRows.h"

namespace {

// No run-time check: valid only for an evaluator that Handles accepts.
SortedListEvaluatorBase& ListOf(Evaluator& evaluator)
{
    return static_cast<SortedListEvaluatorBase&>(evaluator);
}

// The page operations need the window that shows the list and the page itself.
bool HasPage(const Evaluator& evaluator)
{
    return evaluator.m_root != nullptr && evaluator.m_hwnd != nullptr;
}

} // namespace

bool ListPageWindows::Handles(const Evaluator& evaluator) const
{
    return dynamic_cast<const SortedListEvaluatorBase*>(&evaluator) != nullptr;
}

void ListPageWindows::CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption,
                                 const cpstring& path, bool, HWND parentWindow, Evaluator* parent)
{
    // Only the root is required, because the page window is what this call creates.
    if (evaluator.m_root)
        ListPage::CreatePage(ListOf(evaluator), parentItem, caption, path, parentWindow, parent);
}

void ListPageWindows::RefreshControls(Evaluator& evaluator, INT)
{
    // The list view is tested separately, since the page window exists before CreatePage has added
    // it.
    if (HasPage(evaluator) && ListOf(evaluator).m_listView)
        ListRows::RefillRows(ListOf(evaluator));
}

INT ListPageWindows::GetWindowHeight(Evaluator&)
{
    return 1;
}

void ListPageWindows::Hide(Evaluator& evaluator)
{
    if (evaluator.m_hwnd)
        ShowWindow(evaluator.m_hwnd, SW_HIDE);
}

void ListPageWindows::Show(Evaluator& evaluator)
{
    if (HasPage(evaluator))
        ListPage::Show(ListOf(evaluator));
}

// The passed size is ignored; ListPage::Resize reads the client area itself, so even a WM_SIZE
// carrying 0 by 0 leads to the right layout.
void ListPageWindows::Resize(Evaluator& evaluator, INT, INT)
{
    if (HasPage(evaluator))
        ListPage::Resize(ListOf(evaluator));
}

void ListPageWindows::OnAccelerator(Evaluator& evaluator, UINT command)
{
    if (HasPage(evaluator))
        ListPage::OnAccelerator(ListOf(evaluator), command);
}

void ListPageWindows::OnEnterKey(Evaluator& evaluator)
{
    if (HasPage(evaluator))
        ListPage::OnEnterKey(ListOf(evaluator));
}

void ListPageWindows::OnLoadDefaults(Evaluator& evaluator, UINT)
{
    if (HasPage(evaluator))
        ListPage::OnLoadDefaults(ListOf(evaluator));
}

RECT* ListPageWindows::GetWindowRect(Evaluator& evaluator, RECT* rect)
{
    // Clears rect, so the caller never reads leftover values when there is no page.
    if (!HasPage(evaluator)) {
        *rect = RECT{};
        return rect;
    }
    return ListPage::GetWindowRect(ListOf(evaluator), rect);
}

void ListPageWindows::EnableControls(Evaluator& evaluator, bool enable)
{
    if (HasPage(evaluator))
        ListPage::EnableControls(ListOf(evaluator), enable);
}

void ListPageWindows::UpdateControlStates(Evaluator& evaluator)
{
    if (HasPage(evaluator))
        ListPage::UpdateControlStates(ListOf(evaluator));
}

void ListPageWindows::OnWindowDestroyed(Evaluator& evaluator)
{
    // No HasPage test: the cancel depends only on the editor mode, and an open editor must be
    // cancelled whatever the window fields hold.
    ListPage::OnWindowDestroyed(ListOf(evaluator));
}

bool ListPageWindows::OnCommand(Evaluator& evaluator, HWND, WPARAM wParam, LPARAM lParam)
{
    return HasPage(evaluator) && ListPage::OnCommand(ListOf(evaluator), wParam, lParam);
}

INT ListPageWindows::OnNotify(Evaluator& evaluator, HWND window, WPARAM, NMHDR* header)
{
    return HasPage(evaluator) && header ? ListPage::OnNotify(ListOf(evaluator), window, *header) : 0;
}
