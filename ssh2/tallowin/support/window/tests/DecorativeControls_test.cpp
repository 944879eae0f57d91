// The size grip and the etched line, probed in grabs of their widgets.
#include "ssh2/tallowin/support/window/DecorativeControls.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

// Expected colours are read from the system at run time, so the probes do not depend on one colour
// scheme.
QColor Colour(int index)
{
    const COLORREF colour = GetSysColor(index);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Each test gets its own popup as parent. Destroying it destroys the children too, and their
// WM_NCDESTROY releases the handlers installed on them.
struct Painted : testing::Test {
    HWND top = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ~Painted() override { DestroyWindow(top); }

    QImage Grab(HWND window)
    {
        ShowWindow(top, SW_SHOW);
        // The grab covers just the given widget, so pixel coordinates count from the child's own
        // corner and children overlapping in the parent do not disturb each other.
        return platform::WidgetOfWindow(window)->grab().toImage();
    }

    HWND Child(int width, int height)
    {
        return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, top, nullptr, nullptr, nullptr);
    }
};

TEST_F(Painted, EtchedLinesRunThroughTheMiddle)
{
    HWND across = Child(40, 10);
    HWND down = Child(10, 40);
    ASSERT_TRUE(SubclassWindow(across, RefPtr<SubclassHandler>(new EtchedLine)));
    ASSERT_TRUE(SubclassWindow(down, RefPtr<SubclassHandler>(new EtchedLine)));
    const QImage horizontal = Grab(across);
    // The window is 10 pixels high, so its middle is row 10 / 2 = 5: the shadow lies there, the
    // highlight one row below, and row 2 shows plain background.
    EXPECT_EQ(QColor(horizontal.pixel(20, 5)), Colour(COLOR_BTNSHADOW));
    EXPECT_EQ(QColor(horizontal.pixel(20, 6)), Colour(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(QColor(horizontal.pixel(20, 2)), Colour(COLOR_BTNFACE));
    const QImage vertical = Grab(down);
    EXPECT_EQ(QColor(vertical.pixel(5, 20)), Colour(COLOR_BTNSHADOW));
    EXPECT_EQ(QColor(vertical.pixel(6, 20)), Colour(COLOR_BTNHIGHLIGHT));
}

TEST_F(Painted, SizeGripDotsInTheCorner)
{
    HWND grip = Child(16, 16);
    ASSERT_TRUE(SubclassWindow(grip, RefPtr<SubclassHandler>(new SizeGrip)));
    const QImage image = Grab(grip);
    struct Probe {
        int x, y, colour;
    };
    // The dots form a triangle in the corner: the bottom row reaches left to x 6, while at y 6
    // that same x is bare.
    const Probe probes[] = {
        {14, 14, COLOR_WINDOW},     // bottom-right dot
        {12, 12, COLOR_BTNSHADOW},  // its shadow
        {6, 14, COLOR_WINDOW},      // third dot of the bottom row
        {14, 6, COLOR_WINDOW},      // the top row's one dot
        {6, 6, COLOR_BTNFACE},      // no dot left of the top row
        {1, 1, COLOR_BTNFACE},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(QColor(image.pixel(probe.x, probe.y)), Colour(probe.colour)) << probe.x << "," << probe.y;
}

} // namespace
