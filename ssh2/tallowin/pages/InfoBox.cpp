/*
 * Dresses a rich edit control as an information panel and computes the height its text needs.
 * Attach sets colours, font and padding and records the window and line height that the measuring
 * relies on, so it must come before any text. WM_SETTEXT passes through StoreText, which keeps
 * word widths and line breaks, and RequiredHeight wraps those widths to the current client width.
 * EM_SETRECT is observed to keep the margins in step.
 */
#include "ssh2/tallowin/pages/InfoBox.h"

#include <richedit.h>

#include <cctype>

namespace {

SIZE TextExtent(HWND window, HFONT font, const std::string& text)
{
    SIZE size{};
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return size;
}

} // namespace

void InfoBox::PaintBorder(HWND window) const
{
    RECT outer{};
    RECT client{};
    POINT origin{0, 0};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) || !ClientToScreen(window, &origin))
        return;
    // Converts to window coordinates, where GetWindowDC has its origin. A client area starting 2
    // pixels inside the window gets its border at 1; one starting at 0 would get -1, which the
    // intersection brings back to 0.
    OffsetRect(&client, origin.x - outer.left, origin.y - outer.top);
    InflateRect(&client, 1, 1);
    OffsetRect(&outer, -outer.left, -outer.top);
    RECT border{};  // one pixel outside the client area, inside the window
    IntersectRect(&border, &client, &outer);
    HDC dc = GetWindowDC(window);
    HGDIOBJ pen = SelectObject(dc, m_pen);
    // Keeps Rectangle from filling the client area.
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, border.left, border.top, border.right, border.bottom);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    ReleaseDC(window, dc);
}

InfoBox::InfoBox(COLORREF border, COLORREF background, HFONT font)
    : m_border(border), m_background(background), m_font(font)
{
}

// Only the pen is deleted; the font belongs to the caller and must outlive the box.
InfoBox::~InfoBox()
{
    if (m_pen)
        DeleteObject(m_pen);
}

void InfoBox::Attach(HWND window)
{
    m_window = window;
    m_pen = CreatePen(PS_SOLID, 1, m_border);
    SendMessageA(window, EM_AUTOURLDETECT, TRUE, 0);
    SendMessageA(window, EM_SETEVENTMASK, 0, ENM_LINK);
    SendMessageA(window, EM_SETBKGNDCOLOR, 0, m_background);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    RECT format{};
    GetClientRect(window, &format);
    InflateRect(&format, -8, -8);
    SendMessageA(window, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    m_lineHeight = TextExtent(window, m_font, "A").cy;
}

void InfoBox::StoreText(const char* text)
{
    m_text = text ? text : "";
    m_wordWidths.clear();
    m_lineBreaks = 0;
    std::string word;
    // Runs one step past the end with a made-up space, so that the last word is stored too.
    for (std::size_t i = 0; i <= m_text.size(); ++i) {
        const char c = i < m_text.size() ? m_text[i] : ' ';
        // Only a full CR LF pair counts: "a\r\nb" gives one break and two words.
        if (c == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n')
            ++m_lineBreaks;
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                m_wordWidths.push_back(TextExtent(m_window, m_font, word).cx + 4);
            word.clear();
        } else {
            word += c;
        }
    }
}

INT InfoBox::RequiredHeight() const
{
    RECT client{};
    GetClientRect(m_window, &client);
    const INT room = client.right - client.left - 8;
    INT lines = 1;
    INT used = 0;
    for (INT width : m_wordWidths) {
        // With room 200, widths 90, 80 and 70 need two lines, as 170 fits and 240 does not. One
        // line break, line height 13 and margins 16 then give 3 * 13 + 16 + 2 = 57. A word wider
        // than the room does not open an empty line before itself.
        if (used > 0 && used + width > room) {
            ++lines;
            used = 0;
        }
        used += width;
    }
    return (m_lineBreaks + lines) * m_lineHeight + m_verticalMargins + 2;
}

LRESULT InfoBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        StoreText(reinterpret_cast<const char*>(lParam));
        const LRESULT result = CallPrevious(window, message, wParam, lParam);
        CHARFORMATA format{};
        format.cbSize = sizeof format;
        format.dwMask = CFM_COLOR;
        format.crTextColor = GetSysColor(COLOR_INFOTEXT);
        // SCF_ALL colours the text present now, so this has to follow the default handling that
        // stores it.
        SendMessageA(window, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
        return result;
    }
    case WM_SETCURSOR: {
        const LRESULT result = CallPrevious(window, message, wParam, lParam);
        HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
        // Keeps the hand that the control shows over links and replaces other cursors, such as the
        // text beam.
        if (GetCursor() != arrow && GetCursor() != hand)
            SetCursor(arrow);
        return result;
    }
    case WM_NCPAINT:
        CallPrevious(window, message, wParam, lParam);
        PaintBorder(window);
        if (wParam != 1)  // a region: the client area is repainted as well
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
    // Swallowed, so the control neither handles the focus nor scrolls by wheel.
    case WM_MOUSEWHEEL:
        return 0;
    case EM_SETRECT: {
        RECT client{};
        GetClientRect(window, &client);
        if (const auto* format = reinterpret_cast<const RECT*>(lParam)) {
            // Top and bottom together: an inset of 8 on each side gives 16. A null rectangle
            // leaves the margins as they were.
            m_verticalMargins = (format->top - client.top) + (client.bottom - format->bottom);
            m_horizontalMargins = (format->left - client.left) + (client.right - format->right);
        }
        break;
    }
    default:
        break;
    }
    return CallPrevious(window, message, wParam, lParam);
}
