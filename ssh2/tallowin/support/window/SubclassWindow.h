// Window subclassing with handler objects: SubclassWindow puts one of ten entry procedures in front of
// a window and keeps a RefPtr to the handler in the window property of that entry's slot. A window may
// be subclassed up to ten times; the newest layer sees messages first. WM_NCDESTROY releases the
// window's reference and is passed on below without reaching the handler.
#pragma once

#include "foundation/RefPtr.h"

#include <windows.h>

class SubclassHandler {
public:
    virtual ~SubclassHandler() = default;
    // Called once right after the window has been subclassed.
    virtual void Attach(HWND window);
    // The handler's window procedure; messages it does not consume go to CallPrevious.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend bool SubclassWindow(HWND window, RefPtr<SubclassHandler> handler);
    friend LRESULT DispatchSubclassedWindow(const char* propertyName, HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    WNDPROC m_previous = nullptr;
};

// False with the reason in the last error (ERROR_OUT_OF_STRUCTURES when all ten slots are taken); the
// window and the handler's count are then as before.
bool SubclassWindow(HWND window, RefPtr<SubclassHandler> handler);

// The common body of the entry procedures: the handler in the named property handles the message.
// A window without that property gets 0.
LRESULT DispatchSubclassedWindow(const char* propertyName, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
