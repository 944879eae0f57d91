/*
 * Makes a subclassed static behave as a link. WindowProc turns mouse, key and focus messages into
 * state flags and invalidates the window; Paint turns the flags into colour and focus frame. Paint
 * also stores in m_textRect where the text lies, and hover and click tests rely on that rectangle.
 * A click ends in OnClick, which opens the target or, without one, notifies the parent. The
 * tooltip is optional: the link works the same if it could not be created.
 */
#include "ssh2/tallowin/support/window/HyperlinkControl.h"

#include "ssh2/tallowin/support/window/GdiGuards.h"
#include "ssh2/tallowin/support/window/LinkOpener.h"
#include "ssh2/tallowin/support/window/WindowFonts.h"

namespace {

// COLORREF keeps blue in the high byte of its three, so this is pure blue.
constexpr COLORREF kLinkBlue = 0xFF0000;
constexpr LONG kSimpleStatic = 0xB;         // SS_SIMPLE
constexpr LONG kLeftNoWordWrapStatic = 0xC;  // SS_LEFTNOWORDWRAP

// The DrawText format of the static's style.
UINT TextFormat(LONG style)
{
    UINT format;
    // The type bits hold one number, not separate flags, so they are compared as a whole.
    switch (style & SS_TYPEMASK) {
    case kSimpleStatic:
        format = DT_NOCLIP;
        break;
    case kLeftNoWordWrapStatic:
        format = DT_LEFT;
        break;
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    default:
        format = DT_LEFT | DT_WORDBREAK;
        break;
    }
    // DT_VCENTER works just for a single line, so word breaking has to go.
    if (style & SS_CENTERIMAGE)
        format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    return format;
}

// The measured text placed in the client area as the format places it, clipped to the client area.
RECT PlaceText(const RECT& measured, const RECT& client, UINT format)
{
    const LONG width = measured.right - measured.left;
    const LONG height = measured.bottom - measured.top;
    LONG left = client.left;
    if (format & DT_CENTER)
        left = client.left + (client.right - client.left - width) / 2;
    else if (format & DT_RIGHT)
        left = client.right - width;
    const LONG top = (format & DT_VCENTER) ? client.top + (client.bottom - client.top - height) / 2 : client.top;
    RECT placed{left, top, left + width, top + height};
    IntersectRect(&placed, &placed, &client);
    return placed;
}

// A one-pixel frame of dots: an 8 x 8 checkerboard pattern.
void DrawDottedFrame(HDC dc, const RECT& frame)
{
    static const WORD kCheckerboard[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // Rows of a monochrome bitmap are padded to 16 bits, hence one WORD for each row of 8 pixels.
    GdiObject pattern(CreateBitmap(8, 8, 1, 1, kCheckerboard));
    GdiObject brush(CreatePatternBrush(static_cast<HBITMAP>(pattern.Get())));
    if (!brush.Get())
        return;
    const auto dots = static_cast<HBRUSH>(brush.Get());
    // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
    // background colour, so the text colour decides how the dots look.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const RECT edges[] = {
        {frame.left, frame.top, frame.right, frame.top + 1},
        {frame.left, frame.bottom - 1, frame.right, frame.bottom},
        {frame.left, frame.top, frame.left + 1, frame.bottom},
        {frame.right - 1, frame.top, frame.right, frame.bottom},
    };
    for (const RECT& edge : edges)
        FillRect(dc, &edge, dots);
}

POINT PointOf(LPARAM lParam)
{
    // The coordinates are signed: while the mouse is captured it can be left of or above the
    // window, and -1 must not turn into 65535.
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

HyperlinkControl::HyperlinkControl()
{
    Reset();
}

void HyperlinkControl::Reset()
{
    // All three start alike, so hovering or visiting changes the colour only after other colours
    // are set.
    m_normalColour = m_hoveredColour = m_visitedColour = kLinkBlue;
    m_hovered = m_visited = m_captured = m_focused = m_tooltipSuppressed = false;
    m_hand = LoadCursorA(nullptr, IDC_HAND);
    m_arrow = LoadCursorA(nullptr, IDC_ARROW);
}

void HyperlinkControl::SetTooltipText(const char* text)
{
    m_tooltipText = cpstring(text ? text : "", cpstring::UpToZero, CP_ACP);
}

void HyperlinkControl::SetTarget(const char* target)
{
    m_target = cpstring(target ? target : "", cpstring::UpToZero, CP_ACP);
}

void HyperlinkControl::Attach(HWND window)
{
    // Without SS_NOTIFY a static lets mouse messages through to the window beneath, and neither
    // hover nor click would arrive.
    SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | SS_NOTIFY);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    // Being a popup owned by the link window, the tooltip is destroyed together with it.
    m_tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
    if (!m_tooltip)
        return;
    SetWindowPos(m_tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // TTF_SUBCLASS is not set, so the tooltip learns of the mouse through the events OnMouseMove
    // relays. Text and rectangle are handed over as they are now; a later SetTooltipText changes
    // just the member.
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window;
    tool.hinst = instance;
    tool.lpszText = m_tooltipText.data();
    GetClientRect(window, &tool.rect);
    SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void HyperlinkControl::Paint(HWND window)
{
    PaintGuard paint(window);
    HDC dc = paint.Get();
    if (!dc)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const auto background = reinterpret_cast<HBRUSH>(
        SendMessageA(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));

    const bool enabled = IsWindowEnabled(window) != FALSE;
    LOGFONTA logFont{};
    GetWindowLogFont(window, logFont);
    // The underline marks a usable link, so a disabled one loses it. The font is built anew for
    // each paint from the window's own font.
    logFont.lfUnderline = enabled ? TRUE : FALSE;
    GdiObject font(CreateFontIndirectA(&logFont));
    const HGDIOBJ previousFont = font.Get() ? SelectObject(dc, font.Get()) : nullptr;

    char text[1024] = {};
    // Text beyond 1023 characters is cut off.
    GetWindowTextA(window, text, sizeof text);
    const UINT format = TextFormat(static_cast<LONG>(GetWindowLongPtrA(window, GWL_STYLE)));
    RECT measured = client;
    // Measures without drawing. It has to come after the font is selected, or the rectangle would
    // not fit the drawn text.
    DrawTextA(dc, text, -1, &measured, format | DT_CALCRECT);
    m_textRect = PlaceText(measured, client, format);

    SetBkMode(dc, TRANSPARENT);
    RECT drawn = client;
    if (enabled) {
        // Hover takes precedence over visited.
        SetTextColor(dc, m_hovered ? m_hoveredColour : m_visited ? m_visitedColour : m_normalColour);
        DrawTextA(dc, text, -1, &drawn, format);
    } else {
        // Disabled text is drawn twice: a highlight copy one pixel down and right, then the shadow
        // copy over it, which looks engraved.
        RECT raised = client;
        OffsetRect(&raised, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(dc, text, -1, &raised, format);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        DrawTextA(dc, text, -1, &drawn, format);
    }
    // The frame is as wide as the text but as high as the client area.
    if (m_focused && enabled)
        DrawDottedFrame(dc, RECT{m_textRect.left, client.top, m_textRect.right, client.bottom});
    // The font must leave the context before its guard deletes it at the end of the scope.
    if (previousFont)
        SelectObject(dc, previousFont);
}

void HyperlinkControl::ShowToolTip(bool active)
{
    if (m_tooltip)
        SendMessageA(m_tooltip, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void HyperlinkControl::SetHovered(HWND window, bool hovered)
{
    // Mouse moves come in quick succession; repainting on a real change alone avoids flicker.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    InvalidateRect(window, nullptr, TRUE);
}

void HyperlinkControl::OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SetHovered(window, PtInRect(&m_textRect, PointOf(lParam)) != FALSE);
    if (!m_hovered) {
        // Leaving the text ends the suppression that a button press started, so the tooltip can
        // show on the next visit.
        m_tooltipSuppressed = false;
        ShowToolTip(false);
        return;
    }
    // A leave request is used up by one WM_MOUSELEAVE, so it is renewed on every move over the
    // text. Without it the link would stay hovered when the mouse goes straight out of the window.
    TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, window, 0};
    TrackMouseEvent(&leave);
    if (m_tooltipSuppressed || !m_tooltip)
        return;
    ShowToolTip(true);
    MSG relayed{window, message, wParam, lParam, 0, {}};
    GetCursorPos(&relayed.pt);
    SendMessageA(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT HyperlinkControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_SETCURSOR:
        SetCursor(m_hovered ? m_hand : m_arrow);
        // A non-zero result ends the cursor handling, so the class cursor does not replace this
        // one.
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        ShowToolTip(false);
        m_tooltipSuppressed = false;
        SetHovered(window, false);
        break;
    case WM_LBUTTONDOWN:
        m_tooltipSuppressed = true;
        ShowToolTip(false);
        if (PtInRect(&m_textRect, PointOf(lParam))) {
            // The capture brings the button release here even when the mouse has left the window
            // by then.
            SetCapture(window);
            m_captured = true;
        }
        return 0;
    case WM_LBUTTONUP: {
        // Read before it is cleared, and the capture is released before OnClick runs other code. A
        // click needs both press and release on the text, so dragging off it cancels.
        const bool pressedOnText = m_captured;
        m_captured = false;
        ReleaseCapture();
        if (pressedOnText && PtInRect(&m_textRect, PointOf(lParam)))
            OnClick(window);
        return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        m_tooltipSuppressed = true;
        ShowToolTip(false);
        break;
    case WM_KEYDOWN:
        ShowToolTip(false);
        // The space bar does the same as a click. Key messages end here and do not reach the
        // static.
        if (wParam == VK_SPACE)
            OnClick(window);
        return 0;
    case WM_KEYUP:
        ShowToolTip(false);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The flag makes the next paint draw or drop the dotted frame.
        m_focused = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, TRUE);
        break;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        break;
    default:
        break;
    }
    return CallPrevious(window, message, wParam, lParam);
}

void HyperlinkControl::OnClick(HWND window)
{
    if (!m_target.empty()) {
        // A link that could not be opened does not count as visited.
        if (!OpenLink(m_target.c_str()))
            return;
    } else {
        // Notification code 0 is STN_CLICKED, so the parent sees the same message as from a
        // clicked static.
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), 0), reinterpret_cast<LPARAM>(window));
    }
    // Stays set until Reset, so later clicks cause no further repaint here.
    if (!m_visited) {
        m_visited = true;
        InvalidateRect(window, nullptr, TRUE);
    }
}
