// The dialog procedure of the member pages: it routes the page's messages to its record, paints the
// frame of an inline page, gives themed pages their background, and keeps exceptions of the command
// handling inside the page.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/window/BufferedPaint.h"
#include "ssh2/tallowin/support/window/GdiGuards.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>

namespace {

constexpr COLORREF ThemedBackground = RGB(248, 248, 243);
constexpr COLORREF FrameTitleColour = RGB(0, 70, 213);

bool ThemesActive(const MemberPage& page)
{
    const RootWindow* root = page.Root();
    return root && root->m_themesActive;
}

// Selects an object into a context for the guard's scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selected() { SelectObject(m_dc, m_previous); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The frame of an inline page: a rounded rectangle in the shadow colour with the page's caption set
// into its top edge, drawn off-screen and copied at once.
void PaintInlineFrame(const MemberPage& page, HWND window, HDC target)
{
    const MemberMapEvaluator& record = page.Record();
    RECT client{};
    GetClientRect(window, &client);
    BufferedPaint buffer(target, &client);
    // Without an off-screen context the frame is drawn straight onto the target.
    HDC dc = buffer.Get() ? buffer.Get() : target;
    HBRUSH brush = record.m_backgroundBrush;
    FillRect(dc, &client, brush);
    RECT frame{};
    GetWindowRect(window, &frame);
    ScreenToClientRect(window, frame);
    // The pen outlives the block below, so it is already deselected when its guard deletes it; GDI
    // does not delete an object that is still selected into a context.
    GdiObject pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    {
        Selected penIn(dc, pen.Get());
        Selected brushIn(dc, brush);
        RoundRect(dc, frame.left, frame.top + 8, frame.right, frame.bottom - 2, 5, 5);
    }
    const bool described = !record.m_headerText.empty();
    // Clears a piece of the top edge, which runs at frame.top + 8. With the frame at 0, 0 and a
    // header text, the gap spans x 4 to 20 and y 2 to 12.
    const RECT gap{frame.left + (described ? 4 : 9), frame.top + 2, frame.left + 20, frame.top + 12};
    FillRect(dc, &gap, brush);
    const std::string title = " " + std::string(record.m_title) + " ";
    Selected fontIn(dc, record.m_font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, title.c_str(), static_cast<int>(title.size()), &extent);
    const LONG x = described ? 22 : 8;
    // Without a header text and with an extent of 60 x 13, x is 8 and the rectangle spans 9 to 66
    // and 2 to 15, across the edge at y 8 when the frame's top is 0.
    RECT text{x + 1, 2, x + extent.cx - 2, 2 + extent.cy};
    SetTextColor(dc, FrameTitleColour);
    // The opaque text background covers the edge line behind the caption, so its colour has to
    // match the brush chosen in OnInitDialog.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ThemesActive(page) ? ThemedBackground : GetSysColor(COLOR_BTNFACE));
    DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &text, DT_CENTER | DT_SINGLELINE);
    buffer.Finish();
    // FALSE asks for a repaint without a new erase; with TRUE the erase would lead back here again
    // and again.
    InvalidateRect(window, nullptr, FALSE);
}

// An EvaluationErr becomes an information box over the page; anything else the box of an
// unrecognised exception. The page stays usable.
INT_PTR HandleCommand(MemberPage& page, HWND window, WPARAM wParam, LPARAM lParam)
{
    try {
        return page.OnCommand(window, wParam, lParam);
    } catch (const EvaluationErr& error) {
        MessageBoxA(window, WideAnsi(error.Text()).c_str(), nullptr, MB_ICONINFORMATION);
    } catch (...) {
        MessageBoxA(nullptr, "Program terminated by unrecognized exception.", nullptr, MB_ICONERROR);
    }
    return 0;
}

void OnInitDialog(HWND window, MemberMapEvaluator& record)
{
    record.m_font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    if (!record.m_font)
        RaiseWindowError("WM_GETFONT message returned invalid font handle", "WM_GETFONT");
    const RootWindow* root = RootWindowOf(record);
    // The brush is picked once, when the dialog starts, and serves the frame as well as the
    // WM_CTLCOLOR answers. The record owns it until PageWindows::DestroyWindowState deletes it.
    record.m_backgroundBrush =
        CreateSolidBrush(root && root->m_themesActive ? ThemedBackground : GetSysColor(COLOR_BTNFACE));
}

} // namespace

INT_PTR CALLBACK MemberPage::PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to a MemberMapEvaluator");
        // Stored before anything else, so that messages arriving during the rest of the set-up can
        // already find the record.
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        OnInitDialog(window, *reinterpret_cast<MemberMapEvaluator*>(lParam));
        // Zero keeps the dialog manager from setting the default keyboard focus.
        return 0;
    }
    MemberMapEvaluator* record = RecordOf(window);
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no record and are left to
    // default handling.
    if (!record)
        return 0;
    MemberPage page(*record);
    const bool themed = ThemesActive(page);
    switch (message) {
    case WM_DESTROY:
        // The record hears of the destruction while its window state, including the brush, still
        // exists.
        record->OnWindowDestroyed();
        record->DestroyWindowState();
        return 0;
    case WM_SIZE:
        return page.Resize();
    case WM_ERASEBKGND:
        // A page that is not inline gets the default erase, which asks for its brush through
        // WM_CTLCOLORDLG.
        if (!record->m_parented)
            return 0;
        PaintInlineFrame(page, window, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_NOTIFY:
        return page.OnNotify(window, wParam, reinterpret_cast<NMHDR*>(lParam));
    // Here lParam carries the handle of the help toggle, which is not what a button control gets
    // with this message.
    case BM_SETSTATE:
        page.OnHelpToggled(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_COMMAND:
        return HandleCommand(page, window, wParam, lParam);
    case WM_VSCROLL:
        page.OnVScroll(wParam);
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        if (!themed)
            return 0;
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // For the WM_CTLCOLOR messages the dialog procedure's return value is itself the brush.
        // The system does not free it, so one brush can be returned every time.
        return reinterpret_cast<INT_PTR>(record->m_backgroundBrush);
    case WM_CTLCOLORDLG:
        return themed ? reinterpret_cast<INT_PTR>(record->m_backgroundBrush) : 0;
    case WM_MOUSEWHEEL:
        if (RootWindow* root = page.Root())
            root->HideBalloonTip();
        // The high word is a signed distance: 0xFF88 is -120 and pages down, 120 pages up. Each
        // message moves one page, however large the distance is.
        SendMessageA(window, WM_VSCROLL, static_cast<SHORT>(HIWORD(wParam)) < 0 ? SB_PAGEDOWN : SB_PAGEUP, 0);
        return 0;
    default:
        return 0;
    }
}
