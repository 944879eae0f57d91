// A static that never takes the focus and shows the arrow over itself, unless the window below it in
// the chain chose the hand.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

class ArrowCursorStatic : public SubclassHandler {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
