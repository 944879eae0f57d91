/*
 * Checks where CenterWindow puts a window on the work area or over a parent, then how window texts
 * are read and dialog units are mapped. Expected positions are worked out from the work area the
 * running screen reports, so the tests do not depend on one screen size. A work area that does not
 * start at the origin needs a different screen, so one test starts this same program again with
 * such a screen and runs a case that is otherwise disabled.
 */
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// With WS_POPUP the handle passed as parent becomes the window's owner, and x and y are screen
// coordinates.
HWND TopLevel(int x, int y, int width, int height, HWND owner = nullptr)
{
    return CreateWindowExA(0, "#32770", "", WS_POPUP, x, y, width, height, owner, nullptr, nullptr, nullptr);
}

RECT WorkArea()
{
    RECT area{};
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    return area;
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

TEST(WindowPlacement, CentredOnTheWorkAreaAndKeptOnIt)
{
    const RECT area = WorkArea();
    struct Case {
        const char* what;
        int width, height;
        LONG left, top;
    };
    // The expected edge is half the area's size less half the window's, but never before the
    // area's own edge. The second window is so large that this falls below the edge on ordinary
    // screens, so the area's corner wins.
    const Case cases[] = {
        {"fits", 200, 100, std::max(area.left, (area.right - area.left) / 2 - 100),
         std::max(area.top, (area.bottom - area.top) / 2 - 50)},
        {"larger than the work area sits at its top-left corner", 5000, 4000, area.left, area.top},
    };
    for (const Case& c : cases) {
        HWND window = TopLevel(3, 3, c.width, c.height);
        ASSERT_TRUE(CenterWindow(window, CenterOnWorkArea)) << c.what;
        const RECT rect = WindowRect(window);
        EXPECT_EQ(rect.left, c.left) << c.what;
        EXPECT_EQ(rect.top, c.top) << c.what;
        DestroyWindow(window);
    }
}

TEST(WindowPlacement, ParentModesAndTheirFallBacks)
{
    const RECT area = WorkArea();
    HWND parent = TopLevel(100, 50, 300, 200);
    ShowWindow(parent, SW_SHOW);
    HWND child = TopLevel(0, 0, 100, 40, parent);
    ASSERT_TRUE(CenterWindow(child, CenterOnParent));
    // The parent's middle is at x 100 + 150 = 250, and half the child's width off gives 200;
    // downwards it is 50 + 100 - 20 = 130.
    EXPECT_EQ(WindowRect(child).left, 100 + 150 - 50);
    EXPECT_EQ(WindowRect(child).top, 50 + 100 - 20);

    ShowWindow(parent, SW_HIDE);
    ASSERT_TRUE(CenterWindow(child, CenterOnParentElseWorkArea));
    EXPECT_EQ(WindowRect(child).left, std::max(area.left, (area.right - area.left) / 2 - 50))
        << "a hidden parent: work area";

    HWND orphan = TopLevel(0, 0, 100, 40);
    EXPECT_TRUE(CenterWindow(orphan, CenterOnParentElseWorkArea)) << "no parent: work area";
    EXPECT_FALSE(CenterWindow(reinterpret_cast<HWND>(4), CenterOnParent));
    DestroyWindow(orphan);
    // The child goes before its owner, since destroying an owner destroys the windows it owns as
    // well.
    DestroyWindow(child);
    DestroyWindow(parent);
}

// Run only as the child of the test below, on a screen whose work area is 900 by 700 at (100, 40).
TEST(WindowPlacementChild, DISABLED_OnAnOffsetWorkArea)
{
    const RECT area = WorkArea();
    // Stops the test on any other screen, where the fixed numbers below would mean nothing.
    ASSERT_EQ(area.left, 100);
    ASSERT_EQ(area.top, 40);
    // In the first row 900 / 2 - 200 / 2 = 350 and 700 / 2 - 100 / 2 = 300; the area's origin is
    // not added. In the second, 450 - 440 = 10 lies left of the area, so the left edge becomes
    // 100.
    const struct {
        const char* what;
        int width, height;
        LONG left, top;
    } cases[] = {
        {"centred on (450, 350), half the area's size", 200, 100, 350, 300},
        {"kept right of the area's left edge", 880, 100, 100, 300},
    };
    for (const auto& c : cases) {
        HWND window = TopLevel(3, 3, c.width, c.height);
        ASSERT_TRUE(CenterWindow(window, CenterOnWorkArea)) << c.what;
        EXPECT_EQ(WindowRect(window).left, c.left) << c.what;
        EXPECT_EQ(WindowRect(window).top, c.top) << c.what;
        DestroyWindow(window);
    }
}

TEST(WindowPlacement, TheWorkAreaModeLeavesOutTheAreasOrigin)
{
    char directory[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, directory), 0u);
    // The process id keeps test programs running at the same time from sharing a file.
    const std::string screens = std::string(directory) + "offset-work-area-" + std::to_string(GetCurrentProcessId()) + ".json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the child reads it.
    std::ofstream(screens) << R"({"screens":[{"name":"offset","x":100,"y":40,"width":900,"height":700}]})";
    char program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    // Qt chooses its platform when the application starts, hence a new process. The variable is
    // set for that command only, and the filter matches only the child suite, so this test does
    // not start itself again.
    const std::string command = "QT_QPA_PLATFORM='offscreen:configfile=" + screens + "' '" + program +
                                "' --gtest_also_run_disabled_tests --gtest_filter=WindowPlacementChild.*";
    // Kept in a variable so that the screen file is removed whether or not the child's cases pass.
    const int status = std::system(command.c_str());
    DeleteFileA(screens.c_str());
    EXPECT_EQ(status, 0) << "the child's cases failed: " << command;
}

TEST(WindowPlacement, TextsAndDialogUnits)
{
    HWND window = TopLevel(0, 0, 10, 10);
    SetWindowTextA(window, "title");
    EXPECT_EQ(std::string(GetWindowTextAsString(window)), "title");
    SetWindowTextA(window, "");
    cpstring text(GetACP());
    EXPECT_TRUE(ReadWindowText(window, text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(ReadWindowText(reinterpret_cast<HWND>(4), text));
    DestroyWindow(window);

    DialogTemplate dialog;
    dialog.style = WS_POPUP;
    dialog.SetFontSize(8);
    dialog.SetFontName(widestring(u"MS Shell Dlg"));
    const std::vector<BYTE> bytes = dialog.Serialize();
    HWND box = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                          [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(box, nullptr);
    // Differs from the rectangle mapped below only in its top, 8 against 0. Left, right and bottom
    // can therefore be compared with what the system gives, and the zero is checked by itself.
    RECT expected{4, 8, 40, 16};
    MapDialogRect(box, &expected);
    const RECT mapped = MapDialogUnits(box, RECT{4, 0, 40, 16});
    EXPECT_EQ(mapped.left, expected.left);
    EXPECT_EQ(mapped.top, 0) << "a zero stays zero";
    EXPECT_EQ(mapped.right, expected.right);
    EXPECT_EQ(mapped.bottom, expected.bottom);
    DestroyWindow(box);
}

} // namespace
