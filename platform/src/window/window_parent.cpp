// SetParent over the window tree of the layer.
#include <win/window_parent.h>

#include "window/window_table.h"

#include "kernel/fail.h"

#include <algorithm>

using namespace platform::window;

// Moves a child window to another parent, keeping the old parent's child list, the new parent's
// list and the window's own parent handle in step. The refusals come before the first change, so a
// failed call leaves the tree as it was.
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent)
{
    WindowObject* window = FindWindowObject(hWndChild);
    if (!window)
        return nullptr;
    WindowObject* parent = hWndNewParent ? FindWindowObject(hWndNewParent) : nullptr;
    if (hWndNewParent && !parent)
        return nullptr;
    // The IsChild test keeps the tree free of loops.
    if (!parent || !(window->style & WS_CHILD) || hWndNewParent == hWndChild || IsChild(hWndChild, hWndNewParent))
        return platform::Fail(ERROR_INVALID_PARAMETER, HWND{nullptr});
    const HWND oldParent = window->parent;
    if (WindowObject* old = PeekWindowObject(oldParent))
        std::erase(old->children, hWndChild);
    parent->children.push_back(hWndChild);
    window->parent = hWndNewParent;
    // QWidget::setParent hides the widget and resets its position, so both are put back.
    if (window->widget && parent->widget) {
        const QPoint position = window->widget->pos();
        window->widget->setParent(parent->widget.data());
        window->widget->move(position);
        window->widget->setVisible((window->style & WS_VISIBLE) != 0);
    }
    return oldParent;
}
