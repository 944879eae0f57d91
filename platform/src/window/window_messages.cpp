// Sending messages through a window's procedure chain, and the default procedure at its end.
#include "window/window_class.h"
#include "window/gdi_object.h"
#include "window/window_input.h"
#include "window/window_paint.h"
#include "window/window_pointer.h"
#include "window/window_table.h"

#include "kernel/codepage_registry.h"
#include "kernel/fail.h"

#include <win/window_relations.h>

#include <algorithm>
#include <cstring>

namespace platform::window {
namespace {

// Sends messages to a window's procedure and gives the standard answer to those that come through
// to the end. SendMessageA looks the window up and calls the head of its procedure chain through
// CallWindowProcA; a procedure passes what it doesn't use to DefWindowProcA. There, text, font,
// colours and hit tests are answered from the window's record, while keys, mouse and painting are
// handed back to the widget. Window text goes through the class's own getText and setText when it
// has them, and otherwise lives in the record.
std::string TextOf(const WindowObject& window)
{
    return window.windowClass && window.windowClass->getText ? window.windowClass->getText(window) : window.text;
}

void StoreText(WindowObject& window, LPCSTR text)
{
    // A null text counts as empty.
    const std::string value = text ? text : "";
    if (window.windowClass && window.windowClass->setText)
        window.windowClass->setText(window, value);
    else
        window.text = value;
    // Only a widget that is a top-level window shows a title, so other widgets skip this. The
    // stored text stays ANSI and is converted just for the toolkit.
    if (window.widget && window.widget->isWindow())
        window.widget->setWindowTitle(QString::fromStdU16String(platform::AnsiToWide(value)));
}

// The capacity includes the terminating null, the returned length doesn't: "abcdef" into a buffer
// of 4 copies "abc", adds the null and returns 3.
LRESULT CopyText(const WindowObject& window, WPARAM capacity, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    // A capacity of 0 has to end here, since capacity - 1 below would wrap to a huge unsigned
    // number.
    if (!out || capacity == 0)
        return 0;
    const std::string text = TextOf(window);
    const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(out, text.data(), copied);
    out[copied] = '\0';
    return static_cast<LRESULT>(copied);
}

void SetFont(WindowObject& window, HFONT font, bool redraw)
{
    window.font = font;
    if (!window.widget)
        return;
    // A null font is drawn as the system font, but the record keeps the null, so WM_GETFONT
    // returns what was set.
    window.widget->setFont(FontOf(font ? font : GetStockObject(SYSTEM_FONT)));
    if (redraw)
        window.widget->update();
}

// The default colours of controls: the window colour behind edits and lists, the face colour elsewhere.
LRESULT ControlColour(UINT message, HDC dc)
{
    const bool onWindow = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    const int back = onWindow ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(dc, GetSysColor(onWindow ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(back));
    // The brush belongs to the system, so the receiver must not delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

// The point is in screen coordinates and is unpacked as signed values, because monitors left of or
// above the primary one have negative ones. Every point inside the window counts as client area;
// PtInRect leaves out the right and bottom edges.
LRESULT DefaultHitTest(HWND window, LPARAM screen)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT at{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    return PtInRect(&rect, at) ? HTCLIENT : HTNOWHERE;
}

} // namespace
} // namespace platform::window

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A missing procedure sets the last error, whereas SendMessageA answers an unknown window with
    // a plain 0.
    if (!lpPrevWndFunc)
        return platform::Fail(ERROR_INVALID_PARAMETER, LRESULT{0});
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    platform::window::WindowObject* window = platform::window::FindWindowObject(hWnd);
    if (!window)
        return 0;
    return CallWindowProcA(window->procedure, hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

// MA_ACTIVATE, the default answer to WM_MOUSEACTIVATE; the layer acts on no answer.
constexpr LRESULT kMouseActivate = 1;

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    using namespace platform::window;
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return 0;
    // The wheel goes up the parent chain until a window uses it.
    if (Msg == WM_MOUSEWHEEL)
        return (window->style & WS_CHILD) && window->parent ? SendMessageA(window->parent, Msg, wParam, lParam) : 0;
    // WM_MOUSEWHEEL can lie inside this range, so it must be dealt with before this test;
    // otherwise the wheel would be delivered as an ordinary mouse message.
    if (IsMouseMessage(Msg)) {
        DeliverMouse(*window, Msg, wParam, lParam);
        return 0;
    }
    switch (Msg) {
    case WM_NCCREATE:
        // TRUE lets the creation go on. The window name arrives in the creation data and is stored
        // the same way as by WM_SETTEXT.
        StoreText(*window, reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpszName);
        return TRUE;
    case WM_SETTEXT:
        StoreText(*window, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(*window, wParam, lParam);
    case WM_GETTEXTLENGTH:
        // The length is in bytes of the ANSI text, without the terminating null.
        return static_cast<LRESULT>(TextOf(*window).size());
    case WM_KEYDOWN:
        DeliverKeyDown(*window, wParam);
        return 0;
    case WM_CHAR:
        DeliverChar(*window, wParam);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
        // The widget draws itself only if WM_PAINT gets this far, so a procedure that handles the
        // message alone replaces the widget's drawing.
        PaintWidgetItself(*window);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero claims the background as erased, which makes BeginPaint report fErase as FALSE.
        return 1;
    case WM_SETFONT:
        SetFont(*window, reinterpret_cast<HFONT>(wParam), lParam != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(window->font);
    case WM_SETCURSOR:
        return DefaultSetCursor(*window, wParam, lParam);
    case WM_NCHITTEST:
        return DefaultHitTest(hWnd, lParam);
    case WM_NCLBUTTONDOWN:
        if (wParam == HTBOTTOMRIGHT)
            DragSizingBorder(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEACTIVATE:
        // A child's parent answers first, else MA_ACTIVATE.
        if ((window->style & WS_CHILD) && window->parent)
            if (const LRESULT answer = SendMessageA(window->parent, WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        return kMouseActivate;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return ControlColour(Msg, reinterpret_cast<HDC>(wParam));
    default:
        return 0;
    }
}
