// Finding child windows by class and text, the foreground window, the maximised state, and the size
// messages of frame windows.
#pragma once

#include "win/user.h"

#define WM_SETICON 0x0080
#define ICON_SMALL 0
#define ICON_BIG 1

// wParam of WM_SIZE.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Answers of WM_NCHITTEST beyond HTCLIENT.
#define HTBOTTOMRIGHT 17

// SetWindowPos: no WM_SYNCPAINT erase of the uncovered area (the layer repaints in any case).
#define SWP_DEFERERASE 0x2000

// lParam of WM_GETMINMAXINFO.
typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

// The first child of hWndParent after hWndChildAfter (null: from the first) in creation order whose class
// name matches lpszClass (without regard to case) and whose text is lpszWindow (byte for byte); a null
// class or text matches any. Null with ERROR_FILE_NOT_FOUND when there is none.
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
// The top-level window that holds the keyboard focus, or null.
HWND WINAPI GetForegroundWindow();
// Whether the window is shown maximised.
BOOL WINAPI IsZoomed(HWND hWnd);
