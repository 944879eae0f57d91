// Where a check box draws its box and its caption: the 13-pixel box at the left and the caption just
// after it, or with BS_LEFTTEXT the caption from the left edge and the box at the right; with
// BS_MULTILINE a caption too long for one line is broken into lines, and one that fits is drawn whole
// on one line.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <string>

namespace {

// The box around the pixels where two images of one size differ; empty when they do not.
QRect Difference(const QImage& a, const QImage& b)
{
    QRect found;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
    return found;
}

struct Drawn {
    QRect box;      // where the box is drawn
    QRect caption;  // where the caption is drawn
};

// Draws the check box with and without its caption, and without anything, on a window of its own.
Drawn Draw(DWORD style, const std::string& caption, int width, int height)
{
    window_test::Recorder parent(width + 20, height + 20);
    HWND box = CreateWindowExA(0, "Button", "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | style, 0, 0, width, height,
                               parent.window, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ShowWindow(parent.window, SW_SHOW);
    QWidget* widget = platform::WidgetOfWindow(box);
    const QImage empty = widget->grab().toImage();
    SetWindowTextA(box, caption.c_str());
    const QImage captioned = widget->grab().toImage();
    ShowWindow(box, SW_HIDE);
    QImage background = empty;
    background.fill(empty.pixel(width - 1, 0));
    return Drawn{Difference(empty, background), Difference(empty, captioned)};
}

TEST(CheckBoxLook, TheBoxStandsBesideTheCaptionOnTheSideItsStyleSays)
{
    const Drawn plain = Draw(0, "Omit server version", 188, 15);
    ASSERT_FALSE(plain.box.isEmpty() || plain.caption.isEmpty());
    EXPECT_GE(plain.box.left(), 0);
    EXPECT_LE(plain.box.right(), 12);
    EXPECT_GT(plain.caption.left(), plain.box.right());
    EXPECT_LE(plain.caption.left(), 13 + 4);

    const Drawn left = Draw(BS_LEFTTEXT, "Omit server version", 188, 15);
    ASSERT_FALSE(left.box.isEmpty() || left.caption.isEmpty());
    EXPECT_GE(left.box.left(), 188 - 13);
    EXPECT_LE(left.box.right(), 187);
    EXPECT_LE(left.caption.left(), 2);
    EXPECT_LT(left.caption.right(), left.box.left());
}

TEST(CheckBoxLook, AMultiLineCaptionIsBrokenOnlyWhereItDoesNotFit)
{
    const std::string sentence = "Reset settings to defaults in all descendent pages in the hierarchy";
    window_test::Recorder probe;
    HWND measured = CreateWindowExA(0, "Button", "", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, probe.window, nullptr, nullptr, nullptr);
    const QFontMetricsF metrics(platform::WidgetOfWindow(measured)->font());
    const int textWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromStdString(sentence))));
    const int lineHeight = static_cast<int>(std::ceil(metrics.height()));

    // Just wide enough: one line, drawn to its end.
    const Drawn fits = Draw(BS_MULTILINE, sentence, 13 + 2 + textWidth, 16);
    ASSERT_FALSE(fits.caption.isEmpty());
    EXPECT_GE(fits.caption.right(), 13 + 2 + textWidth - 4) << "the caption broken or cut";
    EXPECT_LE(fits.caption.height(), lineHeight);

    // Too narrow: two lines with the room for them, one cut line without BS_MULTILINE.
    const int narrow = 13 + 2 + textWidth * 2 / 3;
    const Drawn broken = Draw(BS_MULTILINE, sentence, narrow, 3 * lineHeight);
    const Drawn cut = Draw(0, sentence, narrow, 3 * lineHeight);
    ASSERT_FALSE(broken.caption.isEmpty() || cut.caption.isEmpty());
    EXPECT_GT(broken.caption.height(), lineHeight + lineHeight / 2);
    EXPECT_LE(cut.caption.height(), lineHeight);
    EXPECT_LT(broken.caption.right(), narrow);
}

} // namespace
