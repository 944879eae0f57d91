// The load button as a person uses it, on an X display without and with a window manager: a file named
// in Windows form analysed, another chosen in the file dialog by typing its name and pressing Enter, and
// one click on Analyse that counts the chosen page. The settings live in the user's settings folder.
#include "zerrit/tests/OnScreen.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zerrit {
namespace {

using testsupport::DumpLine;
using testsupport::WidgetDump;

// The file dialog (a window of the main window, so not a top-level one of the dump), or null.
const DumpLine* FileDialog(const WidgetDump& dump)
{
    const auto found = dump.All("widget", "QFileDialog", [](const DumpLine&) { return true; });
    return found.empty() ? nullptr : found.front();
}

std::string WindowsForm(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "C:" + path;
}

// The program's command: with a window manager, the manager comes up first and the program then
// takes the manager's place in the command (so its exit code is the command's).
std::vector<std::string> Command(bool windowManager, const std::string& readyFile)
{
    const std::string zerrit = testsupport::BinaryDir() + "zerrit";
    if (!windowManager)
        return {zerrit};
    return {"sh", "-c", "openbox --sm-disable --startup \"touch '$0'\" >/dev/null 2>&1 & "
                        "while [ ! -e \"$0\" ]; do sleep 0.05; done; exec \"$1\"",
            readyFile, zerrit};
}

void LoadThenAnalyseOnce(bool windowManager)
{
    test::TestFolder dir;
    testsupport::WriteFile(dir.File("first.html"), "<p>alpha alpha bravo charlie</p>");
    testsupport::WriteFile(dir.File("chosen.html"),
                         "<meta charset=\"utf-8\"><p>Caf\xC3\xA9 K\xC3\xBC" "che \xE2\x80\x93 gro\xC3\x9F</p>");
    std::filesystem::create_directories(dir.File("config/suite"));
    const std::string settings = dir.File("config/suite/zerrit.INI");
    testsupport::WriteFile(settings, "[GENERAL]\r\nHIGH=10000\r\n");
    testsupport::ProgramOnScreen zerrit(dir.File(""), Command(windowManager, dir.File("wm.ready")),
                                        {"ZERRIT_INI=", "XDG_CONFIG_HOME=" + dir.File("config")}, test::kScreenLimits);
    // A window manager places the window and then activates it; without one it stays where it was shown.
    ASSERT_TRUE(zerrit.AwaitStart([windowManager](const WidgetDump& dump) {
        const DumpLine* window = dump.Window(test::kMainTitle);
        return window && (window->Has('A') || !windowManager);
    }));

    zerrit.Click(zerrit.Await("the address box", [](const WidgetDump& dump) { return test::OnlyIn(dump, test::kMainTitle, "QLineEdit"); }));
    zerrit.X().Type(WindowsForm(dir.File("first.html")));
    zerrit.X().Key("Return");
    zerrit.AwaitState("the first page's rows", [](const WidgetDump& dump) { return test::HasRow(dump, "QTreeWidget", "alpha bravo"); });

    zerrit.Click(zerrit.AwaitIn(test::kMainTitle, "QPushButton", "Load"));
    zerrit.Await("the file name box", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* focused = dump.Focused();
        return focused && focused->className == "QLineEdit" && FileDialog(dump) ? focused : nullptr;
    });
    const std::string chosen = dir.File("chosen.html");
    zerrit.X().Type(chosen);
    // Enter while the name box's completion list shows the file.
    zerrit.AwaitState("the completion list", [](const WidgetDump& dump) {
        return !dump.All("row", "QListView", [](const DumpLine& row) { return row.text.find("chosen.html") != std::string::npos; }).empty();
    });
    zerrit.X().Key("Return");
    zerrit.AwaitState("the chosen file in the address box", [&chosen](const WidgetDump& dump) {
        const DumpLine* box = test::OnlyIn(dump, test::kMainTitle, "QLineEdit");
        return !FileDialog(dump) && box && box->text == chosen;
    });
    EXPECT_TRUE(zerrit.Dump().All("widget", "QListView", [](const DumpLine& line) { return line.parent == "0"; }).empty())
        << "a completion list left open\n" << zerrit.Report();

    zerrit.Click(zerrit.AwaitIn(test::kMainTitle, "QPushButton", "Analyse"));
    zerrit.AwaitState("the chosen page's words, decoded", [](const WidgetDump& dump) {
        return test::HasRow(dump, "QTreeWidget", "Caf\xC3\xA9") && test::HasRow(dump, "QTreeWidget", "K\xC3\xBC" "che gro\xC3\x9F") &&
               !test::HasRow(dump, "QTreeWidget", "alpha bravo");
    });

    zerrit.Click(zerrit.AwaitIn(test::kMainTitle, "QPushButton", "X"));
    EXPECT_EQ(zerrit.AwaitExit(), 0);
    EXPECT_NE(testsupport::ReadFile(settings).find("[GENEREAL]"), std::string::npos) << testsupport::ReadFile(settings);
}

TEST(ZerritLoad, OneAnalyseClickCountsTheChosenFileWithoutAWindowManager) { LoadThenAnalyseOnce(false); }

TEST(ZerritLoad, OneAnalyseClickCountsTheChosenFileUnderAWindowManager)
{
    if (std::system("command -v openbox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openbox is not installed (debian-packages.txt lists it)";
    LoadThenAnalyseOnce(true);
}

} // namespace
} // namespace zerrit
