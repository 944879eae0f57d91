// The handler of a member's help toggle button: an owner-drawn 18 by 17 button that flips between
// its collapsed and expanded pictures and tells its page (BM_SETSTATE with the new state) when the
// user flipped it.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

class HelpToggleButton : public SubclassHandler {
public:
    LRESULT WindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool m_expanded = false;
};
