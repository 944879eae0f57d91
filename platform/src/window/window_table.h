// The handles of the thread's windows. Windows belong to the one user-interface thread.
#pragma once

#include "window/window_object.h"

namespace platform::window {

// The window behind a handle, or null with ERROR_INVALID_WINDOW_HANDLE set.
WindowObject* FindWindowObject(HWND handle);
// The window behind a handle or null, last error untouched.
WindowObject* PeekWindowObject(HWND handle);
// The window whose widget is this one, or null.
WindowObject* WindowOfWidget(const QWidget* widget);
// What GetParent answers: a child window's parent, else the window's owner, which is the top-level
// window around the window it was made over, as a child window owns none.
HWND ParentOrOwner(const WindowObject& window);
// Gives the new window a handle and keeps it.
WindowObject& AddWindowObject();
// Makes the window's widget known to WindowOfWidget.
void RegisterWidget(WindowObject& window);
void RemoveWindowObject(HWND handle);

} // namespace platform::window
