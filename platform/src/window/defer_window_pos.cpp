// Deferred positioning: a batch of SetWindowPos changes made together, with the parents' painting held
// until the last one is made.
#include "window/window_table.h"

#include "kernel/fail.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

struct Change {
    HWND window;
    HWND insertAfter;
    int x, y, cx, cy;
    UINT flags;
};
using Batch = std::vector<Change>;

std::map<HDWP, std::unique_ptr<Batch>>& Batches()
{
    static std::map<HDWP, std::unique_ptr<Batch>> batches;
    return batches;
}

Batch* FindBatch(HDWP handle)
{
    const auto found = Batches().find(handle);
    return found == Batches().end() ? nullptr : found->second.get();
}

// The widgets whose painting waits for the batch: the parents of the windows moved, or the windows.
// Held by guarded pointers: a window procedure may destroy windows while the batch is made.
std::vector<QPointer<QWidget>> HeldWidgets(const Batch& batch)
{
    std::set<QWidget*> held;
    for (const Change& change : batch)
        if (const auto* window = platform::window::PeekWindowObject(change.window); window && window->widget)
            held.insert(window->widget->parentWidget() ? window->widget->parentWidget() : window->widget.data());
    return std::vector<QPointer<QWidget>>(held.begin(), held.end());
}

} // namespace

HDWP WINAPI BeginDeferWindowPos(int nNumWindows)
{
    if (nNumWindows < 0)
        return platform::Fail(ERROR_INVALID_PARAMETER, HDWP{nullptr});
    auto batch = std::make_unique<Batch>();
    batch->reserve(static_cast<std::size_t>(nNumWindows));
    const HDWP handle = reinterpret_cast<HDWP>(batch.get());
    Batches().emplace(handle, std::move(batch));
    return handle;
}

HDWP WINAPI DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    Batch* batch = FindBatch(hWinPosInfo);
    if (!batch)
        return platform::Fail(ERROR_INVALID_DWP_HANDLE, HDWP{nullptr});
    if (!platform::window::FindWindowObject(hWnd)) {
        Batches().erase(hWinPosInfo);
        return nullptr;
    }
    batch->push_back(Change{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL WINAPI EndDeferWindowPos(HDWP hWinPosInfo)
{
    const auto found = Batches().find(hWinPosInfo);
    if (found == Batches().end())
        return platform::Fail(ERROR_INVALID_DWP_HANDLE);
    const std::unique_ptr<Batch> batch = std::move(found->second);
    Batches().erase(found);
    const std::vector<QPointer<QWidget>> held = HeldWidgets(*batch);
    for (QWidget* widget : held)
        widget->setUpdatesEnabled(false);
    BOOL all = TRUE;
    for (const Change& change : *batch)
        if (!SetWindowPos(change.window, change.insertAfter, change.x, change.y, change.cx, change.cy, change.flags))
            all = FALSE;
    for (QWidget* widget : held)
        if (widget)
            widget->setUpdatesEnabled(true);
    return all;
}
