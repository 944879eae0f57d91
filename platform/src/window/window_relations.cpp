// FindWindowExA, GetForegroundWindow and IsZoomed over the window tree of the layer.
#include <win/window_relations.h>

#include "kernel/fail.h"

#include <strings.h>

#include <string>

// Answers questions about windows through the public window calls, without touching the table. The
// search covers direct children in sibling order, comparing classes without regard to case and
// texts exactly.
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
    // Passing the last result as hWndChildAfter continues a search behind it.
    HWND child = hWndChildAfter ? GetWindow(hWndChildAfter, GW_HWNDNEXT) : GetWindow(hWndParent, GW_CHILD);
    for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[256];
        if (lpszClass && (!GetClassNameA(child, className, sizeof className) || strcasecmp(className, lpszClass)))
            continue;
        if (lpszWindow) {
            // One more than the length for the closing null; the string is then cut to what was
            // really copied.
            std::string text(static_cast<std::size_t>(GetWindowTextLengthA(child)) + 1, '\0');
            text.resize(static_cast<std::size_t>(GetWindowTextA(child, text.data(), static_cast<int>(text.size()))));
            if (text != lpszWindow)
                continue;
        }
        return child;
    }
    return platform::Fail(ERROR_FILE_NOT_FOUND, HWND{nullptr});
}

HWND WINAPI GetForegroundWindow()
{
    HWND window = GetFocus();
    // The focus may be on a control, so this climbs to the first window without WS_CHILD.
    while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
        window = GetParent(window);
    return window;
}

BOOL WINAPI IsZoomed(HWND hWnd)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    return GetWindowPlacement(hWnd, &placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}
