// The help toggle button: its seven pictures are the committed 18 x 17 BMP files, a mask and a
// picture compose over the page, and a press flips the picture and the member's help box, with the
// brighter picture under the mouse.
#include "PageSession.h"
#include "ProbeRecord.h"

#include "ssh2/tallowin/pages/HelpToggleButton.h"
#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/support/window/BmpBitmap.h"

#include <window_layer.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Indexed by HelpToggleButton::Picture, so the order must follow the enumerators; the first test
// pairs entry i with picture i.
const char* const FileNames[HelpToggleButton::PictureCount] = {
    "collapsed", "collapsed-hover", "collapsed-mask", "collapsed-mask-focus",
    "expanded", "expanded-mask", "expanded-mask-focus",
};

// A file that cannot be opened gives an empty string, so the comparison with the picture fails
// under its name. Binary mode keeps the bytes as they are on disk.
std::string FileBytes(const std::string& name)
{
    std::ifstream file(std::string(TALLOWIN_TEST_DATA) + "/../../../pages/bitmaps/" + name + ".bmp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Paints a picture the way a masked button does and returns one pixel. ANDing the mask keeps the
// page where the mask is white and blackens it where the mask is black; ORing the picture then
// fills the black part. The mask and the picture stay the caller's.
COLORREF Composed(HDC screen, HBITMAP mask, HBITMAP picture, int x, int y)
{
    HDC target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 18, 17);
    HGDIOBJ previousCanvas = SelectObject(target, canvas);
    // A page colour that is neither black nor white nor a colour of the pictures, so a pixel left
    // untouched is told apart from a painted one.
    HBRUSH page = CreateSolidBrush(RGB(10, 200, 30));
    const RECT all{0, 0, 18, 17};
    FillRect(target, &all, page);
    HDC source = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(source, mask);
    BitBlt(target, 0, 0, 18, 17, source, 0, 0, SRCAND);
    SelectObject(source, picture);
    BitBlt(target, 0, 0, 18, 17, source, 0, 0, SRCPAINT);
    const COLORREF colour = GetPixel(target, x, y);
    // The old objects go back first, because a bitmap still selected into a device context cannot
    // be deleted.
    SelectObject(source, previous);
    SelectObject(target, previousCanvas);
    DeleteDC(source);
    DeleteDC(target);
    DeleteObject(canvas);
    DeleteObject(page);
    return colour;
}

TEST(HelpToggle, PicturesAreTheCommittedBitmapsAndComposeOverThePage)
{
    HBITMAP bitmaps[HelpToggleButton::PictureCount] = {};
    for (int i = 0; i < HelpToggleButton::PictureCount; ++i) {
        std::size_t size = 0;
        const BYTE* bytes = HelpToggleButton::PictureBytes(static_cast<HelpToggleButton::Picture>(i), size);
        // Compared inside EXPECT_TRUE so that a mismatch reports the file name rather than two
        // dumps of binary data.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes), size) == FileBytes(FileNames[i])) << FileNames[i];
        EXPECT_EQ(bytes[28], 24) << FileNames[i];  // bits per pixel
        bitmaps[i] = CreateBitmapFromBmp(bytes, size);
        // Fatal, because the size check and the composing below need a real bitmap.
        ASSERT_NE(bitmaps[i], nullptr) << FileNames[i];
        BITMAP info{};
        ASSERT_TRUE(GetObjectA(bitmaps[i], sizeof info, &info));
        EXPECT_EQ(info.bmWidth, 18);
        EXPECT_EQ(info.bmHeight, 17);
    }
    HDC screen = GetDC(nullptr);
    using P = HelpToggleButton;
    struct Point {
        P::Picture mask, picture;
        int x, y;
        COLORREF shown;
    };
    // An expected page colour means a white mask and a black picture at that point; expected black
    // means both are black there.
    const Point points[] = {
        {P::CollapsedMask, P::Collapsed, 1, 1, RGB(10, 200, 30)},          // the page around the box
        {P::CollapsedMask, P::Collapsed, 8, 6, RGB(0x1F, 0x4E, 0x9B)},     // the plus
        {P::CollapsedMask, P::CollapsedHover, 5, 5, RGB(0xE8, 0xF0, 0xFF)}, // the brighter box
        {P::CollapsedMaskFocus, P::Collapsed, 0, 0, RGB(0, 0, 0)},          // a dot of the focus cue
        {P::CollapsedMaskFocus, P::Collapsed, 1, 0, RGB(10, 200, 30)},
        {P::ExpandedMask, P::Expanded, 8, 6, RGB(255, 255, 255)},           // the minus only
        {P::ExpandedMask, P::Expanded, 8, 8, RGB(0x1F, 0x4E, 0x9B)},
        {P::ExpandedMaskFocus, P::Expanded, 2, 16, RGB(0, 0, 0)},
    };
    for (const Point& p : points)
        EXPECT_EQ(Composed(screen, bitmaps[p.mask], bitmaps[p.picture], p.x, p.y), p.shown)
            << FileNames[p.mask] << " " << FileNames[p.picture] << " " << p.x << "," << p.y;
    ReleaseDC(nullptr, screen);
    // Composed has put its previous objects back by now, so no bitmap is still selected when it is
    // deleted.
    for (HBITMAP bitmap : bitmaps)
        DeleteObject(bitmap);
}

// Renders the widget behind the window handle into an image, so the pixel is what the button
// paints now; x and y count from the widget's top left corner.
QColor ShownAt(HWND window, int x, int y)
{
    return platform::WidgetOfWindow(window)->grab().toImage().pixelColor(x, y);
}

// A press arrives as BM_SETSTATE: the picture flips and the page expands the member's help box.
TEST(HelpToggle, PressFlipsThePictureAndTheHelpBox)
{
    probe::Probe record;
    pagetest::WithPages(record, {[&](RootWindow&) {
        const MemberInfo& port = record.AccessMemberInfo(u"port");
        HWND button = port.m_helpButton;
        ASSERT_NE(button, nullptr);
        // Point (8, 6) lies on the plus when collapsed and is white when expanded, so this one
        // pixel tells the two pictures apart.
        EXPECT_EQ(ShownAt(button, 8, 6), QColor(0x1F, 0x4E, 0x9B));
        SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(ShownAt(button, 5, 5), QColor(0xE8, 0xF0, 0xFF));
        SendMessageA(button, WM_MOUSELEAVE, 0, 0);
        // The same point that was brighter under the mouse returns to plain white once the mouse
        // leaves.
        EXPECT_EQ(ShownAt(button, 5, 5), QColor(255, 255, 255));

        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        // Picture, toggle record and help box are checked separately, since each could change
        // without the others.
        EXPECT_TRUE(record.m_helpToggles.at(button).expanded);
        EXPECT_TRUE(IsWindowVisible(port.m_helpBox));
        EXPECT_EQ(ShownAt(button, 8, 6), QColor(255, 255, 255));

        // Flipped by the program (lParam 1): the picture changes, the page is not told.
        SendMessageA(button, BM_SETSTATE, TRUE, 1);
        // The plus is back although the toggle still counts as expanded: the picture's state and
        // the page's state are separate.
        EXPECT_EQ(ShownAt(button, 8, 6), QColor(0x1F, 0x4E, 0x9B));
        EXPECT_TRUE(record.m_helpToggles.at(button).expanded);
    }});
}

} // namespace
