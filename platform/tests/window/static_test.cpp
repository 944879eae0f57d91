// The static control's text in the colour its parent sets on the context of WM_CTLCOLORSTATIC.
#include "window_test_support.h"

#include <window_layer.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks that a static control draws its text in the colour its parent chooses. ColouringParent
// answers WM_CTLCOLORSTATIC for the label in g_coloured only, setting this blue on the device
// context it receives. Two labels with the same text and font are then grabbed and their pixels
// counted, the second showing that the colour stays with the first.
constexpr COLORREF kTitleBlue = RGB(0, 70, 213);
// Null until CreateWindowExA has returned, so messages sent while the label is being created get
// the default handling.
HWND g_coloured = nullptr;

LRESULT CALLBACK ColouringParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == g_coloured) {
        SetTextColor(reinterpret_cast<HDC>(wParam), kTitleBlue);
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // The returned brush fills the label's background; the null brush paints nothing, so what
        // lies behind stays visible.
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Counts exact matches only. Edge pixels blended by antialiasing are left out, which is why the
// test asks for more than 20 pixels and not for a precise number.
int PixelsOfColour(HWND label, COLORREF colour)
{
    const QImage drawn = platform::WidgetOfWindow(label)->grab().toImage();
    int count = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            count += drawn.pixelColor(x, y) == QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)) ? 1 : 0;
    return count;
}

TEST(StaticControl, TextTakesTheColourItsParentSets)
{
    HWND parent = CreateWindowExA(0, window_test::RegisteredClass("StaticColourParent", ColouringParent), "", WS_POPUP,
                                  0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    g_coloured = CreateWindowExA(0, "Static", "Settings", WS_CHILD | WS_VISIBLE, 5, 5, 120, 30, parent, nullptr,
                                 nullptr, nullptr);
    HWND plain = CreateWindowExA(0, "Static", "Settings", WS_CHILD | WS_VISIBLE, 5, 50, 120, 30, parent, nullptr,
                                 nullptr, nullptr);
    LOGFONTA bold{};
    // A negative height asks for a character height of 16 pixels, not a cell height.
    bold.lfHeight = -16;
    bold.lfWeight = 600;
    std::strcpy(bold.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&bold);
    for (HWND label : {g_coloured, plain})
        SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ShowWindow(parent, SW_SHOW);
    window_test::Pump();
    EXPECT_GT(PixelsOfColour(g_coloured, kTitleBlue), 20);
    // Without an answer from the parent, the text has the system's button text colour and not a
    // single blue pixel.
    EXPECT_EQ(PixelsOfColour(plain, kTitleBlue), 0);
    EXPECT_GT(PixelsOfColour(plain, GetSysColor(COLOR_BTNTEXT)), 20);
    // Destroying the parent destroys both labels too, so the font is deleted only when no window
    // uses it any more.
    DestroyWindow(parent);
    DeleteObject(font);
}

} // namespace
