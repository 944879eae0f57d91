// The font a window shows its text in, and sizing a window to its text.
#pragma once

#include <windows.h>

// WM_GETFONT of the window, else of its parent, else the stock DEFAULT_GUI_FONT.
HFONT GetWindowFont(HWND window);
// The LOGFONTA of GetWindowFont; false when it cannot be read.
bool GetWindowLogFont(HWND window, LOGFONTA& logFont);
// Resizes the window (position and z order kept) to the extent of its text in the font, plus 2 pixels
// of width; a byte-order mark at the start of the text is not measured.
bool FitWindowToText(HWND window, HFONT font);
