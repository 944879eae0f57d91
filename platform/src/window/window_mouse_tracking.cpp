// Mouse messages on their way from the widgets: the window under the pointer, WM_MOUSELEAVE for the
// windows that asked for it with TrackMouseEvent, WM_SETCURSOR, the capture, and tool tips relayed the
// messages of the windows they watch.
#include "window/window_pointer.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace platform::window {
namespace {

// Follows the pointer from window to window and tells the windows and tool tips concerned.
// RouteMouseMessage is the main path: it records the window under the pointer, posts the leave
// messages that are due, asks for the cursor, picks the capture window if there is one and relays
// the message to tool tips. TrackMouseEvent puts a window on the waiting list, and LeaveWatcher
// covers the case where the pointer goes to no other window, so that no mouse message would show
// it. The three lists below are shared by all of them.
HWND g_pointer = nullptr;                       // the window the pointer was last over
std::vector<HWND> g_tracked;                    // windows waiting for WM_MOUSELEAVE
std::vector<std::pair<HWND, HWND>> g_watchers;  // tool window, tool tip

bool IsTracked(HWND window)
{
    return std::find(g_tracked.begin(), g_tracked.end(), window) != g_tracked.end();
}

// The request is used up before the message is posted, so a window gets one WM_MOUSELEAVE for each
// request and must call TrackMouseEvent again for the next.
void PostLeave(HWND window)
{
    std::erase(g_tracked, window);
    PostMessageA(window, WM_MOUSELEAVE, 0, 0);
}

// Posts WM_MOUSELEAVE when the pointer leaves the widget for no other window of the layer.
class LeaveWatcher final : public QObject {
public:
    explicit LeaveWatcher(HWND window) : window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Leave) {
            // Cleared only if this window is still the recorded one; a mouse message for another
            // window may already have moved g_pointer on.
            if (g_pointer == window_)
                g_pointer = nullptr;
            if (IsTracked(window_))
                PostLeave(window_);
        }
        // The event is only observed, so the widget still receives it.
        return false;
    }

private:
    HWND window_;
};

void WatchLeave(WindowObject& window)
{
    constexpr const char* kWatched = "platformLeaveWatched";
    // The property marks the widget, so repeated TrackMouseEvent calls don't stack up filters.
    if (!window.widget || window.widget->property(kWatched).toBool())
        return;
    window.widget->setProperty(kWatched, true);
    auto* watcher = new LeaveWatcher(window.handle);
    // The widget owns the watcher and deletes it along with itself.
    watcher->setParent(window.widget.data());
    window.widget->installEventFilter(watcher);
}

void Relay(HWND target, UINT message, WPARAM keys, POINT at)
{
    MSG relayed{target, message, keys, MAKELPARAM(at.x, at.y), 0, at};
    // pt starts as the client point and is turned into screen coordinates here, while lParam keeps
    // the client ones. With the client origin at (100, 200), the point (10, 5) gives pt (110,
    // 205).
    ClientToScreen(target, &relayed.pt);
    // Works on a copy, because a tool tip's procedure may add or remove watchers while the loop
    // runs.
    const auto watchers = g_watchers;
    for (const auto& [tool, toolTip] : watchers)
        if (tool == target)
            SendMessageA(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

} // namespace

HWND PointerWindow()
{
    // Drops the handle of a window that no longer has a record.
    if (!PeekWindowObject(g_pointer))
        g_pointer = nullptr;
    return g_pointer;
}

// at is both input and output: it comes in client coordinates of window and leaves in those of the
// returned target.
HWND RouteMouseMessage(HWND window, UINT message, WPARAM keys, POINT& at, LRESULT hit)
{
    g_pointer = window;
    // Copied because PostLeave erases from g_tracked during the loop.
    const std::vector<HWND> left = g_tracked;
    for (HWND tracked : left)
        if (tracked != window)
            PostLeave(tracked);
    const HWND capture = CaptureWindow();
    // While the mouse is captured, no window is asked to set the cursor.
    if (!capture)
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(static_cast<WORD>(hit), message));
    const HWND target = capture ? capture : window;
    if (target != window)
        MapWindowPoints(window, target, &at, 1);
    // Has to follow the mapping, since Relay takes the point in the target's coordinates.
    Relay(target, message, keys, at);
    return target;
}

void WatchMouseOf(HWND tool, HWND toolTip)
{
    const std::pair<HWND, HWND> watcher{tool, toolTip};
    if (std::find(g_watchers.begin(), g_watchers.end(), watcher) == g_watchers.end())
        g_watchers.push_back(watcher);
}

// Removes the tool tip from all the tools it watches; other tool tips on those tools stay.
void StopWatchingMouse(HWND toolTip)
{
    std::erase_if(g_watchers, [toolTip](const auto& watcher) { return watcher.second == toolTip; });
}

} // namespace platform::window

using namespace platform::window;

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    const DWORD flags = lpEventTrack->dwFlags;
    // TME_LEAVE is required and only TME_CANCEL may accompany it, so a hover request fails with
    // ERROR_INVALID_FLAGS.
    if (!(flags & TME_LEAVE) || (flags & ~static_cast<DWORD>(TME_LEAVE | TME_CANCEL)))
        return platform::Fail(ERROR_INVALID_FLAGS);
    WindowObject* window = FindWindowObject(lpEventTrack->hwndTrack);
    if (!window)
        return FALSE;
    const HWND handle = window->handle;
    if (flags & TME_CANCEL) {
        std::erase(g_tracked, handle);
        return TRUE;
    }
    // The pointer is already elsewhere, so no later leave would come; the message is posted at
    // once and nothing is tracked.
    if (PointerWindow() != handle) {
        PostLeave(handle);
        return TRUE;
    }
    if (!IsTracked(handle))
        g_tracked.push_back(handle);
    WatchLeave(*window);
    return TRUE;
}
