/*
 * Makes a label copy its own text when clicked. Attach adds the tooltip, WindowProc switches it on
 * and off as the mouse moves over and leaves the label, and releasing the left button runs the
 * copy. Mouse moves and leaves still go on to CallPrevious, while the cursor and click messages
 * end here.
 */
#include "ssh2/tallowin/pages/PathCopyLabel.h"

#include <cstring>
#include <string>

void PathCopyLabel::Attach(HWND label)
{
    m_tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, "Click to copy", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                                label, nullptr, nullptr, nullptr);
    if (!m_tooltip)
        return;
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // With TTF_SUBCLASS the tooltip watches the label's mouse messages itself, so WindowProc need
    // not relay them.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = label;
    tool.lpszText = const_cast<LPSTR>("Click to copy this path to clipboard");
    GetClientRect(label, &tool.rect);
    InflateRect(&tool.rect, 5, 5);
    SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(m_tooltip, TTM_ACTIVATE, TRUE, 0);
}

bool PathCopyLabel::CopyToClipboard(HWND label)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(label)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(label, text.data(), static_cast<int>(text.size()))));
    if (!OpenClipboard(label)) {
        MessageBeep(MB_ICONERROR);
        return false;
    }
    bool copied = false;
    if (EmptyClipboard()) {
        // CF_TEXT must end in a zero byte, which text no longer holds; the zero-filled extra bytes
        // supply it. A path of 10 characters gets a block of 16.
        if (HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, text.size() + 6)) {
            void* bytes = GlobalLock(block);
            if (bytes)
                std::memcpy(bytes, text.data(), text.size());
            GlobalUnlock(block);
            copied = bytes && SetClipboardData(CF_TEXT, block);
            // Once SetClipboardData succeeds the system owns the block, so it is freed here on
            // failure alone.
            if (!copied)
                GlobalFree(block);
        }
    }
    if (!CloseClipboard())
        copied = false;
    if (!copied)
        MessageBeep(MB_ICONERROR);
    return copied;
}

LRESULT PathCopyLabel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return 1;
    case WM_MOUSEMOVE: {
        if (m_tooltip)
            SendMessageA(m_tooltip, TTM_ACTIVATE, TRUE, 0);
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window;
        // One request yields one WM_MOUSELEAVE, so it is renewed on each move.
        TrackMouseEvent(&track);
        break;
    }
    case WM_MOUSELEAVE:
        if (m_tooltip)
            SendMessageA(m_tooltip, TTM_ACTIVATE, FALSE, 0);
        break;
    case WM_LBUTTONUP:
        CopyToClipboard(window);
        return 0;
    default:
        break;
    }
    return CallPrevious(window, message, wParam, lParam);
}
