/*
 * Paints two decorations from WM_PAINT and hands other messages to CallPrevious. SizeGrip composes
 * its dots in a BufferedPaint, while EtchedLine draws straight to the window over a background its
 * parent chooses. System brushes are used throughout; they belong to the system and are not
 * deleted.
 */
#include "ssh2/tallowin/support/window/DecorativeControls.h"

#include "ssh2/tallowin/support/window/BufferedPaint.h"
#include "ssh2/tallowin/support/window/GdiGuards.h"

namespace {

constexpr int kDotSpacing = 4;
constexpr int kDotRows = 3;

// Opaque text output with no characters fills the rectangle in the background colour, so no brush
// is needed. The context keeps that background colour afterwards.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr);
}

void Square(HDC dc, int x, int y, int colourIndex)
{
    // FillRect leaves out the right and bottom edges, so this covers 2 x 2 pixels.
    const RECT square{x, y, x + 2, y + 2};
    FillRect(dc, &square, GetSysColorBrush(colourIndex));
}

} // namespace

LRESULT SizeGrip::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CallPrevious(window, message, wParam, lParam);
    // Opened even if the buffer then fails, because BeginPaint validates the update region and so
    // stops WM_PAINT from coming again.
    PaintGuard paint(window);
    RECT client{};
    GetClientRect(window, &client);
    BufferedPaint buffer(paint.Get(), &client);
    if (HDC dc = buffer.Get()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        // Rows from the bottom: three dots, two, one, right-aligned.
        for (int row = 0; row < kDotRows; ++row)
            for (int dot = 0; dot < kDotRows - row; ++dot) {
                // In a 16 x 16 client area the first dot lies at (13, 13), and the single dot of
                // the top row at (13, 5).
                const int x = client.right - 3 - dot * kDotSpacing;
                const int y = client.bottom - 3 - row * kDotSpacing;
                Square(dc, x, y, COLOR_WINDOW);
                // Drawn second, one pixel up and left, so the light square shows just along the
                // lower right edge.
                Square(dc, x - 1, y - 1, COLOR_BTNSHADOW);
            }
        buffer.Finish();
    }
    return 0;
}

LRESULT EtchedLine::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CallPrevious(window, message, wParam, lParam);
    PaintGuard paint(window);
    HDC dc = paint.Get();
    if (!dc)
        return 0;
    RECT client{};
    GetClientRect(window, &client);
    // The parent picks the background as it would for a standard static; with no brush returned,
    // the face colour is used.
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    const bool vertical = client.right < client.bottom;
    // A 200 x 10 window gets its shadow in row 5 and its light line in row 6. A square window
    // counts as horizontal.
    const int middle = vertical ? client.right / 2 : client.bottom / 2;
    const RECT shadow = vertical ? RECT{middle, 0, middle + 1, client.bottom} : RECT{0, middle, client.right, middle + 1};
    const RECT light = vertical ? RECT{middle + 1, 0, middle + 2, client.bottom}
                                : RECT{0, middle + 1, client.right, middle + 2};
    FillSolid(dc, shadow, GetSysColor(COLOR_BTNSHADOW));
    FillSolid(dc, light, GetSysColor(COLOR_BTNHIGHLIGHT));
    return 0;
}
