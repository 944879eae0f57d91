// The header path label's handler: the hand cursor, a tooltip, and a click that copies the dotted path
// to the clipboard as plain text. A clipboard failure beeps and copies nothing.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

class PathCopyLabel : public SubclassHandler {
public:
    void Attach(HWND label) override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The label's text (ANSI) on the clipboard as CF_TEXT; false (after a beep) when it could not be put there.
    static bool CopyToClipboard(HWND label);

private:
    HWND m_tooltip = nullptr;
};
