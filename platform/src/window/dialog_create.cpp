// Dialog boxes from templates, the dialog class's procedure and EndDialog.
#include "window/dialog_navigation.h"
#include "window/dialog_state.h"
#include "window/dialog_template.h"
#include "window/gdi_object.h"
#include "window/tab_texture.h"
#include "window/window_application.h"
#include "window/window_class.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace platform::window {
namespace {

// Messages whose dialog-procedure result is the message result itself, not DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

RECT DialogUnitsToPixels(HWND dialog, short x, short y, short cx, short cy)
{
    RECT rect{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &rect);
    return rect;
}

// Centres a top-level dialog on the work area, kept fully on it.
void Centre(QWidget& widget)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int x = area.left() + std::max(0, (area.width() - widget.width()) / 2);
    const int y = area.top() + std::max(0, (area.height() - widget.height()) / 2);
    widget.move(x, y);
}

bool CreateItems(HWND dialog, const DialogTemplate& parsed, HFONT font)
{
    for (const TemplateItem& item : parsed.items) {
        const DLGITEMTEMPLATE& header = item.header;
        const RECT rect = DialogUnitsToPixels(dialog, header.x, header.y, header.cx, header.cy);
        LPCSTR className = item.classAtom ? MAKEINTRESOURCEA(item.classAtom) : item.className.c_str();
        HWND control = CreateWindowExA(header.dwExtendedStyle, className, item.text.c_str(), header.style | WS_CHILD,
                                       rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(header.id)), nullptr,
                                       item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
        if (!control) {
            if (!(parsed.header.style & DS_NOFAILCREATE))
                return false;
            continue;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}

// The default button's id as DM_GETDEFID tells it: the one DM_SETDEFID set, else the push button made
// with BS_DEFPUSHBUTTON; 0 (no DC_HASDEFID) when there is neither.
LRESULT DefaultId(HWND dialog, const DialogState& state)
{
    if (state.defaultId)
        return MAKELRESULT(state.defaultId, DC_HASDEFID);
    const WindowObject* window = PeekWindowObject(dialog);
    for (HWND child : window ? window->children : std::vector<HWND>{})
        if (SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return MAKELRESULT(GetDlgCtrlID(child), DC_HASDEFID);
    return 0;
}

// The background of a dialog: the brush of its WM_CTLCOLORDLG over the client area.
LRESULT EraseBackground(HWND dialog, HDC dc)
{
    RECT client{};
    GetClientRect(dialog, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(dialog))));
    return 1;
}

// A dialog paints as a window without a class of its own does on Windows: BeginPaint erases its
// background (WM_ERASEBKGND), then the widget paints what it holds.
LRESULT PaintDialog(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    PAINTSTRUCT paint{};
    BeginPaint(dialog, &paint);
    const LRESULT result = DefWindowProcA(dialog, WM_PAINT, wParam, lParam);
    EndPaint(dialog, &paint);
    return result;
}

// The default colours of a dialog with the tab texture (and of its controls): the texture shows
// behind them.
LRESULT TextureColours(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(dialog);
    if (!window || !window->widget || !HasTabTexture(*window->widget))
        return DefWindowProcA(dialog, message, wParam, lParam);
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT DefaultDialogHandling(HWND dialog, DialogState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        return PaintDialog(dialog, wParam, lParam);
    case WM_ERASEBKGND:
        return EraseBackground(dialog, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return TextureColours(dialog, message, wParam, lParam);
    case WM_CLOSE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_NEXTDLGCTL:
        MoveDialogFocus(dialog, wParam, lParam);
        return 0;
    case DM_GETDEFID:
        return DefaultId(dialog, state);
    case DM_SETDEFID: {
        if (HWND previous = state.defaultId ? GetDlgItem(dialog, state.defaultId) : nullptr)
            if (SendMessageA(previous, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                SendMessageA(previous, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        state.defaultId = static_cast<int>(wParam);
        if (HWND next = GetDlgItem(dialog, state.defaultId))
            if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
                SendMessageA(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

} // namespace

const WindowClass& DialogClass()
{
    static const WindowClass dialog{"#32770", 0x8002, DefDlgProcA, DLGWINDOWEXTRA, nullptr, nullptr, nullptr};
    return dialog;
}

} // namespace platform::window

using namespace platform::window;

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = FindDialogState(hDlg);
    if (!state)
        return DefWindowProcA(hDlg, Msg, wParam, lParam);
    if (Msg == WM_NCDESTROY) {
        DeleteObject(state->fontHandle);
        RemoveDialogState(hDlg);
        return DefWindowProcA(hDlg, Msg, wParam, lParam);
    }
    const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hDlg, DWLP_DLGPROC));
    if (procedure) {
        SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
        const INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
        if (handled)
            return ReturnsDirectly(Msg) ? handled : GetWindowLongPtrA(hDlg, DWLP_MSGRESULT);
        if (!(state = FindDialogState(hDlg)))
            return 0;
        if (Msg == WM_INITDIALOG)
            return 0;
    }
    return DefaultDialogHandling(hDlg, *state, Msg, wParam, lParam);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (!lpTemplate)
        return platform::Fail(ERROR_INVALID_PARAMETER, HWND{nullptr});
    DialogTemplate parsed;
    if (!ReadDialogTemplate(reinterpret_cast<const BYTE*>(lpTemplate), parsed))
        return platform::Fail(ERROR_INVALID_PARAMETER, HWND{nullptr});

    EnsureApplication();
    DialogState measured;
    measured.font = DialogFont(parsed.faceName.c_str(), parsed.pointSize);
    MeasureBaseUnits(measured);
    const DWORD style = parsed.header.style;
    LPCSTR className = parsed.className.empty() ? "#32770" : parsed.className.c_str();
    // A dialog inside another one (DS_CONTROL) is a container the dialog manager's keys go through.
    const DWORD exStyle = parsed.header.dwExtendedStyle | ((style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
    HWND dialog = CreateWindowExA(exStyle, className, parsed.title.c_str(),
                                  style & ~static_cast<DWORD>(WS_VISIBLE), 0, 0, 0, 0, hWndParent, nullptr, nullptr,
                                  nullptr);
    if (!dialog)
        return nullptr;
    DialogState& state = AddDialogState(dialog);
    state = measured;
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
    state.fontHandle = FontHandleOf(state.font, parsed.faceName.empty() ? "MS Shell Dlg" : parsed.faceName.c_str());
    WindowObject* window = PeekWindowObject(dialog);
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state.fontHandle), FALSE);
    const RECT rect = DialogUnitsToPixels(dialog, parsed.header.x, parsed.header.y, parsed.header.cx, parsed.header.cy);
    window->widget->resize(rect.right - rect.left, rect.bottom - rect.top);
    window->widget->move(rect.left, rect.top);
    if (style & DS_CENTER)
        Centre(*window->widget);

    if (!CreateItems(dialog, parsed, state.fontHandle)) {
        DestroyWindow(dialog);
        return platform::Fail(ERROR_CANNOT_FIND_WND_CLASS, HWND{nullptr});
    }
    // The default focus is the first tab stop in the order WM_INITDIALOG leaves: the procedure may
    // have added controls and moved others.
    const HWND first = NextTabStop(dialog, nullptr, false);
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), dwInitParam) && IsWindow(dialog))
        if (const HWND focus = NextTabStop(dialog, nullptr, false))
            FocusControl(focus);
    if (IsWindow(dialog) && (style & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog) ? dialog : nullptr;
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    DialogState* state = FindDialogState(hDlg);
    if (!state)
        return platform::Fail(ERROR_INVALID_WINDOW_HANDLE);
    state->result = nResult;
    state->ended = true;
    ShowWindow(hDlg, SW_HIDE);
    // The dialog's loop may be waiting for input the window system handed over while it waited (a
    // click that ended the dialog): a message wakes it, as on Windows.
    PostMessageA(hDlg, WM_NULL, 0, 0);
    return TRUE;
}
