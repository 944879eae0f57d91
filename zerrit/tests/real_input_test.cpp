// zerrit driven as a person drives it: the program on an X display of its own, real keys and clicks
// (xdotool), a page from a local HTTP server, and what its windows show read from the widget dump.
#include "zerrit/tests/OnScreen.h"
#include "zerrit/tests/Peers.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zerrit {
namespace {

using testsupport::DumpLine;
using testsupport::WidgetDump;
using test::HasRow;
using test::OnlyIn;

constexpr auto kLimits = test::kScreenLimits;
constexpr const char* kMain = test::kMainTitle;

// Type a URL with punctuation and analyse it (Enter, then the Analyse button), put a word on the ignore
// list in the options, see it gone from the next analysis, look at About, and close: the settings file
// keeps the ignored word.
TEST(ZerritOnScreen, AnalysesATypedAddressIgnoresAWordFromTheOptionsAndShowsAbout)
{
    test::EnsureApplication();
    test::TestFolder dir;
    std::filesystem::copy_file(test::DataFile("page.html"), dir.File("page.html"));
    testsupport::WriteFile(dir.File("zerrit.INI"), "[GENERAL]\r\nHIGH=10000\r\nPPP=6\r\nSORT=1\r\n");
    test::HttpServer server(dir.File(""));
    ASSERT_TRUE(server.Running());
    testsupport::ProgramOnScreen zerrit(dir.File(""), {testsupport::BinaryDir() + "zerrit"},
                                        {"ZERRIT_INI=" + dir.File("zerrit.INI")}, kLimits);
    ASSERT_TRUE(zerrit.AwaitStart([](const WidgetDump& dump) { return OnlyIn(dump, kMain, "QLineEdit") != nullptr; }));
    const auto address = zerrit.Await("the address box", [](const WidgetDump& dump) { return OnlyIn(dump, kMain, "QLineEdit"); });
    zerrit.Click(address);
    const std::string url = server.Url("page.html?tools=garden&x_y-z=1;2");
    zerrit.X().Type(url);
    zerrit.X().Key("Return");
    zerrit.AwaitState("the typed address and its rows", [&](const WidgetDump& dump) {
        const DumpLine* box = dump.Focused();
        return box && box->text == url && HasRow(dump, "QTreeWidget", "Garden") && HasRow(dump, "QTreeWidget", "spade");
    });
    zerrit.AwaitState("the totals", [](const WidgetDump& dump) {
        const auto totals = dump.All("widget", "QLabel", [](const DumpLine& line) {
            return line.text.rfind("Total words/phrases found: 40/49", 0) == 0;
        });
        return !totals.empty();
    });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "Options"));
    zerrit.Click(zerrit.Await("the Ignore tab", [](const WidgetDump& dump) {
        return dump.Window("Options") ? dump.Part("tab", "Ignore") : nullptr;
    }));
    zerrit.Click(zerrit.Await("the ignore word box", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* tab = dump.Part("tab", "Ignore");
        return tab && tab->Has('S') ? OnlyIn(dump, "Options", "QLineEdit") : nullptr;
    }));
    zerrit.X().Type("spade");
    zerrit.Click(zerrit.AwaitIn("Options", "QPushButton", "Add"));
    zerrit.AwaitState("spade on the ignore list", [](const WidgetDump& dump) { return HasRow(dump, "QListWidget", "spade"); });
    zerrit.Click(zerrit.AwaitIn("Options", "QPushButton", "OK"));
    zerrit.AwaitState("the options closed", [](const WidgetDump& dump) { return !dump.Window("Options"); });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "Analyse"));
    zerrit.AwaitState("the rows without spade", [](const WidgetDump& dump) {
        return HasRow(dump, "QTreeWidget", "Garden") && !HasRow(dump, "QTreeWidget", "spade");
    });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "About"));
    zerrit.AwaitIn("About", "QLabel", "Version 1.0, build 1");
    zerrit.Click(zerrit.AwaitIn("About", "QPushButton", "X"));
    zerrit.AwaitState("About closed", [](const WidgetDump& dump) { return !dump.Window("About"); });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "X"));
    EXPECT_EQ(zerrit.AwaitExit(), 0);
    std::ifstream ini(dir.File("zerrit.INI"));
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("spade"), std::string::npos) << settings;
}

} // namespace
} // namespace zerrit
