// Window handles are counters in a map; a freed handle is never reused.
#include "window/window_table.h"

#include "kernel/fail.h"

#include <window_layer.h>

#include <memory>
#include <unordered_map>

namespace platform::window {
namespace {

// Owns the window objects and finds them by handle or by widget. AddWindowObject creates the
// entry, RegisterWidget adds the widget's way in once there is a widget, and RemoveWindowObject
// drops both. Objects sit behind unique_ptr, so pointers to them hold while the map grows, until
// removal.
struct Table {
    std::unordered_map<HWND, std::unique_ptr<WindowObject>> byHandle;
    std::unordered_map<const QWidget*, WindowObject*> byWidget;
    ULONG_PTR next = 0x10000;
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

WindowObject* PeekWindowObject(HWND handle)
{
    auto& table = TheTable().byHandle;
    const auto found = table.find(handle);
    return found == table.end() ? nullptr : found->second.get();
}

HWND ParentOrOwner(const WindowObject& window)
{
    if (window.style & WS_CHILD)
        return window.parent;
    const WindowObject* owner = PeekWindowObject(window.parent);
    // Climbs from a child window to the top-level window around it, stopping early where a parent
    // is no longer in the table.
    while (owner && (owner->style & WS_CHILD) && PeekWindowObject(owner->parent))
        owner = PeekWindowObject(owner->parent);
    return owner ? owner->handle : window.parent;
}

WindowObject* FindWindowObject(HWND handle)
{
    WindowObject* window = PeekWindowObject(handle);
    return window ? window : Fail(ERROR_INVALID_WINDOW_HANDLE, static_cast<WindowObject*>(nullptr));
}

WindowObject* WindowOfWidget(const QWidget* widget)
{
    auto& table = TheTable().byWidget;
    const auto found = table.find(widget);
    return found == table.end() ? nullptr : found->second;
}

WindowObject& AddWindowObject()
{
    Table& table = TheTable();
    auto window = std::make_unique<WindowObject>();
    window->handle = reinterpret_cast<HWND>(table.next);
    // The first handle is 0x10000, the next 0x10004; the counter never goes back.
    table.next += 4;
    // Taken before the move empties the pointer.
    WindowObject& added = *window;
    table.byHandle.emplace(added.handle, std::move(window));
    return added;
}

void RegisterWidget(WindowObject& window)
{
    TheTable().byWidget[window.widget.data()] = &window;
}

void RemoveWindowObject(HWND handle)
{
    Table& table = TheTable();
    const auto found = table.byHandle.find(handle);
    if (found == table.byHandle.end())
        return;
    // Searched by object, since the widget may already be gone, and done first, as the next erase
    // destroys the object.
    std::erase_if(table.byWidget, [&](const auto& entry) { return entry.second == found->second.get(); });
    table.byHandle.erase(found);
}

} // namespace platform::window

QWidget* platform::WidgetOfWindow(HWND window)
{
    // Peeks, so an unknown handle leaves the last error alone.
    window::WindowObject* found = window::PeekWindowObject(window);
    return found ? found->widget.data() : nullptr;
}
