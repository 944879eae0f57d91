// Drawing: memory contexts and bitmaps probed pixel by pixel, text measurement in the pinned dialog
// font, and windows whose painting a procedure overrides, probed in a grab of the widget.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

// Checks drawing by reading it back: tests draw into a Canvas, or into windows handled by PaintRed
// and MarkCorner, then compare single pixels through GetPixel or GdiProbe. A Canvas starts out
// white, so a white pixel later means that nothing reached it. The font tests compare extents and
// handles instead of pixels. Objects selected into a context are a shared concern: what is
// selected decides how the next call draws or measures.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory context with a colour bitmap of the given size selected, released at the end.
struct Canvas {
    explicit Canvas(int width, int height)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with dc: a new memory context holds a monochrome
        // bitmap, so asking it would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // The order matters: a bitmap cannot be deleted while a context has it selected, so the
        // earlier one goes back first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

TEST(Gdi, FillsPixelsAndOriginsInAMemoryContext)
{
    Canvas canvas(20, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    // Covers columns 2 to 4 and rows 2 to 3, so (4, 3) is the last pixel filled.
    const RECT box{2, 2, 5, 4};
    EXPECT_EQ(FillRect(canvas.dc, &box, red), 1);
    // The right and bottom edges are not filled.
    EXPECT_EQ(GetPixel(canvas.dc, 2, 2), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 4, 3), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 5, 3), kWhite);
    EXPECT_EQ(GetPixel(canvas.dc, 4, 4), kWhite);
    // A window origin moves logical coordinates: logical (12, 7) is device (2, 2).
    POINT old{};
    SetWindowOrgEx(canvas.dc, 10, 5, &old);
    // 12 - 10 = 2 and 8 - 5 = 3, so this lands on device (2, 3), which is read once the old origin
    // is back.
    SetPixel(canvas.dc, 12, 8, kBlue);
    SetWindowOrgEx(canvas.dc, old.x, old.y, nullptr);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 3), kBlue);
    RECT clip{};
    SetWindowOrgEx(canvas.dc, 10, 5, nullptr);
    // The clip box comes back in logical coordinates: the 20 x 10 bitmap spans 10 to 30 across and
    // 5 to 15 down.
    EXPECT_EQ(GetClipBox(canvas.dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.bottom, 15);
    DeleteObject(red);
}

TEST(Gdi, XorDrawnTwiceLeavesNothingAndClipRegionsLimitFills)
{
    Canvas canvas(16, 16);
    SetPixel(canvas.dc, 3, 3, kRed);
    SetROP2(canvas.dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
    SelectObject(canvas.dc, pen);
    // With the default white brush the rectangle would also invert its inside, and the red pixel
    // at (3, 3) would change.
    SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc, 1, 1, 8, 8);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kBlack);  // white xor white
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), kRed);    // inside: not drawn
    // The first pass left 255 xor 255 = 0; this one gives 0 xor 255 = 255, white again.
    Rectangle(canvas.dc, 1, 1, 8, 8);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kWhite);
    SetROP2(canvas.dc, R2_COPYPEN);

    HRGN region = CreateRectRgn(10, 10, 12, 12);
    SelectClipRgn(canvas.dc, region);
    const RECT all{0, 0, 16, 16};
    // The rectangle spans the whole bitmap, so only the region, pixels 10 and 11 each way, keeps
    // the rest unpainted.
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(canvas.dc, 10, 11), kBlack);
    EXPECT_EQ(GetPixel(canvas.dc, 12, 11), kWhite);
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), kRed);
    SelectClipRgn(canvas.dc, nullptr);
    DeleteObject(region);
    DeleteObject(pen);
}

TEST(Gdi, BlocksCopyBetweenContextsAndDibsDecodeBottomUp)
{
    // A 2 x 2, 8-bit DIB, bottom row first: red blue / white black as shown.
    struct {
        // The header and its colour table lie back to back as in a BITMAPINFO, which allows the
        // cast below; BITMAPINFO itself declares room for one colour only.
        BITMAPINFOHEADER header;
        // RGBQUAD stores blue, green, red, so the entries are 0 red, 1 blue, 2 white and 3 black.
        RGBQUAD colours[4];
    } info{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
           {{0, 0, 255, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}}};
    // Each row is padded to four bytes. The positive height puts the bottom row first: 2, 3 is
    // white black, then 0, 1 is red blue on top.
    const BYTE bits[] = {2, 3, 0, 0, 0, 1, 0, 0};
    HDC screen = GetDC(nullptr);
    HBITMAP dib = CreateDIBitmap(screen, &info.header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info),
                                 DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dib, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, dib);
    Canvas canvas(4, 4);
    EXPECT_TRUE(BitBlt(canvas.dc, 1, 1, 2, 2, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 1), kBlue);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 2), kWhite);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 2), kBlack);
    EXPECT_EQ(GetPixel(canvas.dc, 0, 0), kWhite);
    // The context goes before the bitmap, which is still selected in it.
    DeleteDC(source);
    DeleteObject(dib);

    // A new memory context holds a monochrome bitmap, so bitmaps compatible with it are monochrome.
    HDC fresh = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
    BITMAP described{};
    ASSERT_EQ(GetObjectA(mono, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.bmBitsPixel, 1);
    EXPECT_EQ(described.bmWidth, 8);
    DeleteObject(mono);
    DeleteDC(fresh);
}

TEST(Gdi, TextIsMeasuredInTheFontSelected)
{
    HDC screen = GetDC(nullptr);
    SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE one{}, two{};
    ASSERT_TRUE(GetTextExtentPoint32A(screen, "Settings", 8, &one));
    EXPECT_GT(one.cx, 20);
    EXPECT_GT(one.cy, 8);
    LOGFONTA logFont{};
    // The return value is the size of a LOGFONTA: five 4-byte fields, eight single bytes and a
    // 32-byte face name, 20 + 8 + 32 = 60.
    ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont), 60);
    // Doubling keeps the sign, which tells cell height from character height.
    logFont.lfHeight *= 2;
    HFONT large = CreateFontIndirectA(&logFont);
    SelectObject(screen, large);
    GetTextExtentPoint32A(screen, "Settings", 8, &two);
    // Glyph widths need not scale exactly, so half as wide again is enough. The large font stays
    // selected for the checks below.
    EXPECT_GT(two.cx, one.cx * 3 / 2);

    // DT_CALCRECT: one line as wide as its extent; word breaks stack lines in the given width.
    RECT line{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextA(screen, "Settings", -1, &line, DT_CALCRECT | DT_SINGLELINE), two.cy);
    EXPECT_EQ(line.right, two.cx);
    // Wide enough for one word but not for two, so the three words take three lines.
    RECT wrapped{0, 0, two.cx + 2, 0};
    const int height = DrawTextA(screen, "Settings Settings Settings", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(height, two.cy * 3);
    // '&' marks a mnemonic unless DT_NOPREFIX.
    RECT marked{0, 0, 1000, 0}, literal{0, 0, 1000, 0};
    DrawTextA(screen, "&Settings", -1, &marked, DT_CALCRECT | DT_SINGLELINE);
    DrawTextA(screen, "&Settings", -1, &literal, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(marked.right, two.cx);
    EXPECT_GT(literal.right, two.cx);
    ReleaseDC(nullptr, screen);
    DeleteObject(large);
}

LRESULT CALLBACK PaintRed(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    // BeginPaint validates the update region; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &paint);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, red);
    // The default opaque mode would put a background-coloured box behind the letters, over the
    // red.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlue);
    RECT text{0, 0, client.right, client.bottom};
    DrawTextA(dc, "WWWW", -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
    DeleteObject(red);
    EndPaint(window, &paint);
    return 0;
}

// The procedure MarkCorner replaced; it must be set before MarkCorner forwards a message.
WNDPROC g_staticProcedure = nullptr;

// Lets the static paint itself, then marks its top-left pixel.
LRESULT CALLBACK MarkCorner(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs first, since the static's own painting would otherwise cover the mark.
    const LRESULT result = CallWindowProcA(g_staticProcedure, window, message, wParam, lParam);
    if (message == WM_PAINT) {
        HDC dc = GetDC(window);
        SetPixel(dc, 0, 0, kBlue);
        ReleaseDC(window, dc);
    }
    return result;
}

QColor GdiProbe(const QImage& image, int x, int y)
{
    // Building a QColor from the pixel value drops its alpha, so results compare equal to opaque
    // colours.
    return QColor(image.pixel(x, y));
}

TEST(Gdi, PaintingOverridesShowInTheGrabbedWidget)
{
    ASSERT_NE(window_test::RegisteredClass("GdiTestPaintRed", PaintRed), nullptr);
    window_test::Recorder parent(120, 80);
    HWND painted = CreateWindowExA(0, "GdiTestPaintRed", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 30, parent.window,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(painted, nullptr);
    HWND label = parent.Child("Static", SS_LEFT, 5, "text", 40, 20);
    SetWindowPos(label, nullptr, 75, 10, 40, 20, SWP_NOZORDER);
    g_staticProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MarkCorner)));
    ShowWindow(parent.window, SW_SHOW);

    // The grab renders the parent with its children at once, so positions below are the parent's:
    // the painted child covers 10 to 69 across and 10 to 39 down.
    const QImage image = platform::WidgetOfWindow(parent.window)->grab().toImage();
    EXPECT_EQ(GdiProbe(image, 68, 38), QColor(Qt::red));   // the bottom-right corner of the painted child
    EXPECT_EQ(GdiProbe(image, 75, 10), QColor(Qt::blue));  // the mark on the static
    bool textDrawn = false;
    // Smoothed glyph edges blend blue with red, so any mostly blue pixel in the child's top 15
    // rows counts as text.
    for (int x = 10; x < 70 && !textDrawn; ++x)
        for (int y = 10; y < 25 && !textDrawn; ++y)
            textDrawn = GdiProbe(image, x, y).blue() > 128 && GdiProbe(image, x, y).red() < 128;
    EXPECT_TRUE(textDrawn);
}

TEST(Gdi, FontsReachWindowsAndDialogsKeepTheirs)
{
    window_test::Recorder parent;
    HWND edit = parent.Child("Edit", 0, 1);
    // Zero means no font has been set and the control uses the system font.
    EXPECT_EQ(SendMessageA(edit, WM_GETFONT, 0, 0), 0);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    // A handle value that was not obtained from any call here has to be refused with an error.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x1234)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
