// Window classes: the standard controls, the dialog class and the classes a program registers.
#pragma once

#include "window/window_object.h"

#include <string>

namespace platform::window {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    WNDPROC procedure = nullptr;
    int windowBytes = 0;
    // The widget of a new window; null: a plain widget.
    QWidget* (*createWidget)(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent) = nullptr;
    // Window text held by the widget; null: the text is kept in the window record.
    std::string (*getText)(const WindowObject& window) = nullptr;
    void (*setText)(WindowObject& window, const std::string& text) = nullptr;
    UINT style = CS_DBLCLKS;  // the standard controls all take double clicks
};

// By name (case-insensitive) or by atom (MAKEINTRESOURCE); null with ERROR_CANNOT_FIND_WND_CLASS.
const WindowClass* FindWindowClass(LPCSTR nameOrAtom);

// The standard classes, each defined beside its control.
const WindowClass& ButtonClass();
const WindowClass& EditClass();
const WindowClass& StaticClass();
const WindowClass& ComboClass();
const WindowClass& HeaderClass();
const WindowClass& ListViewClass();
const WindowClass& TreeViewClass();
const WindowClass& TabControlClass();
const WindowClass& ToolTipClass();
const WindowClass& RichEditClass();
const WindowClass& DialogClass();

} // namespace platform::window
