// Creating and destroying windows. WM_DESTROY goes to a window before its children, WM_NCDESTROY
// after them, as on Windows; the widget goes with the last message.
#include "window/window_application.h"
#include "window/window_class.h"
#include "window/window_focus.h"
#include "window/window_frame.h"
#include "window/window_input.h"
#include "window/window_paint.h"
#include "window/window_queue.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <algorithm>

namespace platform::window {
namespace {

// Turns a creation request into a window record with a Qt widget, and takes both apart again.
// Creation fills the record, makes, sizes and registers the widget and links the handle to its
// parent before WM_NCCREATE and WM_CREATE go out, so their handlers find a complete window. When
// either handler refuses, the window goes through the same DestroyWindow as any other. Handlers
// may destroy the window themselves, so creation looks the handle up again afterwards.
int OrZero(int value)
{
    return value == CW_USEDEFAULT ? 0 : value;
}

QWidget* MakeWidget(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    if (window.windowClass->createWidget)
        return window.windowClass->createWidget(window, create, parent);
    return new QWidget(parent);
}

void Unlink(WindowObject& window)
{
    if (WindowObject* parent = PeekWindowObject(window.parent))
        std::erase(parent->children, window.handle);
    // An adopted widget is left alone. Others go through deleteLater, because this may run inside
    // one of the widget's own event handlers.
    if (window.widget && !window.adoptedWidget) {
        window.widget->hide();
        window.widget->deleteLater();
    }
}

} // namespace
} // namespace platform::window

using namespace platform::window;

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam)
{
    const WindowClass* windowClass = FindWindowClass(lpClassName);
    if (!windowClass)
        return nullptr;
    WindowObject* parent = hWndParent ? FindWindowObject(hWndParent) : nullptr;
    if (hWndParent && !parent)
        return nullptr;
    // Refused before a record is added, so there is nothing to undo.
    if ((dwStyle & WS_CHILD) && !parent)
        return platform::Fail(ERROR_INVALID_PARAMETER, HWND{nullptr});
    EnsureApplication();

    WindowObject& window = AddWindowObject();
    const HWND handle = window.handle;
    window.windowClass = windowClass;
    window.procedure = windowClass->procedure;
    window.parent = hWndParent;
    window.style = dwStyle;
    window.exStyle = dwExStyle;
    // For a child the menu argument carries the control id; a top-level window gets id 0.
    window.id = (dwStyle & WS_CHILD) ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
    window.extra.assign(static_cast<std::size_t>(windowClass->windowBytes), 0);
    window.sizeUntold = !(dwStyle & WS_VISIBLE);

    // The structure lists height before width and y before x. It carries the caller's raw values,
    // CW_USEDEFAULT included.
    CREATESTRUCTA create{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                         static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
    // An owned top-level window gets no parent widget, or Qt would delete it with its owner's
    // widget.
    QWidget* parentWidget = (dwStyle & WS_CHILD) ? parent->widget.data() : nullptr;
    window.widget = MakeWidget(window, create, parentWidget);
    const QSize size(std::max(OrZero(nWidth), 0), std::max(OrZero(nHeight), 0));
    if (window.widget->isWindow()) {  // placed by its frame, which is part of its size
        if ((dwStyle & WS_CAPTION) != WS_CAPTION)
            window.widget->setWindowFlag(Qt::FramelessWindowHint);  // no caption, no frame, as on Windows
        window.widget->move(OrZero(X), OrZero(Y));
        // This can send WM_GETMINMAXINFO ahead of WM_NCCREATE, so the style and widget must be set
        // by now.
        window.widget->resize(ClientSizeOf(window, size));
        NoteClientSized(window);
    } else {
        window.widget->setGeometry(OrZero(X), OrZero(Y), size.width(), size.height());
    }
    window.widget->setEnabled(!(dwStyle & WS_DISABLED));
    window.toldSize = window.widget->size();
    RegisterWidget(window);
    InstallEventBridge(window);
    if (window.widget->isWindow())
        WatchWindowSystemSizes(window);
    // Owned top-level windows join this list too, which is how DestroyWindow reaches them from
    // their owner.
    if (parent)
        parent->children.push_back(handle);

    if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // Destroyed before Fail sets the error, so handlers run by the teardown cannot overwrite
        // it.
        DestroyWindow(handle);
        return platform::Fail(ERROR_GEN_FAILURE, HWND{nullptr});
    }
    // A child made without WS_VISIBLE stays hidden when its parent is shown later.
    if (WindowObject* made = PeekWindowObject(handle); made && made->widget)
        made->widget->setVisible((dwStyle & WS_VISIBLE) != 0);
    return handle;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return FALSE;
    // A handler of WM_DESTROY may call DestroyWindow again; the second call ends here.
    if (window->destroying)
        return TRUE;
    window->destroying = true;
    const HWND focus = GetFocus();
    const bool topLevel = !(window->style & WS_CHILD);
    // Worked out while the focus is still inside the window; the teardown below clears it.
    const HWND owner = topLevel && focus && (focus == hWnd || IsChild(hWnd, focus)) ? window->parent : nullptr;
    if (window->widget)
        window->widget->hide();
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    // A copy, because each destroyed child erases itself from the parent's list in Unlink.
    const std::vector<HWND> children = window->children;
    for (HWND child : children)
        DestroyWindow(child);
    // Done while the handle is still valid, so the window gets its WM_KILLFOCUS.
    if (GetFocus() == hWnd)
        SetFocus(nullptr);
    ForgetWindowMessages(hWnd);
    ForgetOverlay(hWnd);
    SendMessageA(hWnd, WM_NCDESTROY, 0, 0);
    Unlink(*window);
    RemoveWindowObject(hWnd);
    // If a handler has already moved the focus elsewhere, it stays there.
    if (owner && !GetFocus())
        ReturnFocusToOwner(owner);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd)
{
    return PeekWindowObject(hWnd) ? TRUE : FALSE;
}
