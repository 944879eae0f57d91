// The handler that makes Enter click the focused push button it is attached to (the list editor
// windows), rather than the dialog's default button.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

class ButtonEnterHook : public SubclassHandler {
public:
    // WM_GETDLGCODE asked for a WM_KEYDOWN of Enter clicks the button (BM_CLICK); every message then
    // goes on to the button.
    LRESULT WindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) override;
};
