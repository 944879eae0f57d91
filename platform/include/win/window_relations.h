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

// Answers of WM_NCHITTEST beyond HTCLIENT. The layer asks the window under the pointer before each
// mouse message while no window has the capture (lParam the screen point); a window that answers
// HTTRANSPARENT (a static control without SS_NOTIFY) hands the question to its parent. The default
// answer is HTCLIENT inside the window and HTNOWHERE outside. A press of the left button where a
// top-level window with a sizing border answers HTBOTTOMRIGHT comes to that window as
// WM_NCLBUTTONDOWN (wParam the answer, lParam the screen point), whose default handling sizes the
// window with the pointer until the button is let go (Escape puts the size back).
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTBOTTOMRIGHT 17
#define WM_NCLBUTTONDOWN 0x00A1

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
