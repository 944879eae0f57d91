// Placing, measuring and centring windows, and reading window texts.
#pragma once

#include "foundation/TextClasses.h"

#include <windows.h>

// Both corners from screen to client coordinates; false when the first conversion fails.
bool ScreenToClientRect(HWND window, RECT& rect);
// SetWindowPos to the rectangle's position and size, z order kept.
bool MoveWindowToRect(HWND window, const RECT& rect);
bool GetWindowSize(HWND window, SIZE& size);
int GetWindowWidth(HWND window);
int GetWindowHeight(HWND window);
int GetClientWidth(HWND window);
bool GetWorkAreaSize(SIZE& size);

enum CenterMode {
    CenterOnWorkArea = 0,
    CenterOnCursor = 1,
    CenterOnParent = 2,
    CenterOnParentElseWorkArea = 3,
    CenterOnParentElseCursor = 4,
};
// Centres the window on the point the mode names and keeps it fully inside the work area (at its
// top-left corner when the window is larger). The work area's point is half its width and height,
// without its left and top. False when a position or size cannot be read.
bool CenterWindow(HWND window, int mode);

// MapDialogRect of a rectangle in dialog units; a coordinate that was 0 stays 0.
RECT MapDialogUnits(HWND dialog, const RECT& units);

// The window's text in the ANSI code page. False when it cannot be read.
bool ReadWindowText(HWND window, cpstring& text);
cpstring GetWindowTextAsString(HWND window);
