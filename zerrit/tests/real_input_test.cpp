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
    // Written before the program starts, which is pointed at this file through ZERRIT_INI.
    testsupport::WriteFile(dir.File("zerrit.INI"), "[GENERAL]\r\nHIGH=10000\r\nPPP=6\r\nSORT=1\r\n");
    test::HttpServer server(dir.File(""));
    ASSERT_TRUE(server.Running());
    testsupport::ProgramOnScreen zerrit(dir.File(""), {testsupport::BinaryDir() + "zerrit"},
                                        {"ZERRIT_INI=" + dir.File("zerrit.INI")}, kLimits);
    // No key or click is sent until the main window and its address box are in the dump.
    ASSERT_TRUE(zerrit.AwaitStart([](const WidgetDump& dump) { return OnlyIn(dump, kMain, "QLineEdit") != nullptr; }));
    const auto address = zerrit.Await("the address box", [](const WidgetDump& dump) { return OnlyIn(dump, kMain, "QLineEdit"); });
    zerrit.Click(address);
    // The query brings in characters that need Shift or lie outside the letters, so a key that
    // arrives wrong shows up as a different text in the box. The server still answers with
    // page.html.
    const std::string url = server.Url("page.html?tools=garden&x_y-z=1;2");
    zerrit.X().Type(url);
    zerrit.X().Key("Return");
    // Enter must leave the focus in the box with its text unchanged. Seeing spade here matters as
    // well: its absence after the second analysis proves something only if it was listed in the
    // first.
    zerrit.AwaitState("the typed address and its rows", [&](const WidgetDump& dump) {
        const DumpLine* box = dump.Focused();
        return box && box->text == url && HasRow(dump, "QTreeWidget", "Garden") && HasRow(dump, "QTreeWidget", "spade");
    });
    zerrit.AwaitState("the totals", [](const WidgetDump& dump) {
        const auto totals = dump.All("widget", "QLabel", [](const DumpLine& line) {
            // Compares the beginning only, since the label goes on after these figures.
            return line.text.rfind("Total words/phrases found: 40/49", 0) == 0;
        });
        return !totals.empty();
    });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "Options"));
    // The tab is looked up only once the options window is in the dump; until then the null result
    // keeps the wait going.
    zerrit.Click(zerrit.Await("the Ignore tab", [](const WidgetDump& dump) {
        return dump.Window("Options") ? dump.Part("tab", "Ignore") : nullptr;
    }));
    // Waits for the S flag on the tab that was just clicked, so the next click and the typed word
    // go to this tab's box and not to one on the tab shown before.
    zerrit.Click(zerrit.Await("the ignore word box", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* tab = dump.Part("tab", "Ignore");
        return tab && tab->Has('S') ? OnlyIn(dump, "Options", "QLineEdit") : nullptr;
    }));
    zerrit.X().Type("spade");
    zerrit.Click(zerrit.AwaitIn("Options", "QPushButton", "Add"));
    // The word must be on the list before OK is clicked, or the options could close without it.
    zerrit.AwaitState("spade on the ignore list", [](const WidgetDump& dump) { return HasRow(dump, "QListWidget", "spade"); });
    zerrit.Click(zerrit.AwaitIn("Options", "QPushButton", "OK"));
    // The main window's buttons are used next, so the options window has to be gone first.
    zerrit.AwaitState("the options closed", [](const WidgetDump& dump) { return !dump.Window("Options"); });

    // The address box still holds the URL, so the button repeats the same analysis with the new
    // ignore list.
    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "Analyse"));
    // Garden must be there as well, since a list that is empty for a moment also lacks spade.
    zerrit.AwaitState("the rows without spade", [](const WidgetDump& dump) {
        return HasRow(dump, "QTreeWidget", "Garden") && !HasRow(dump, "QTreeWidget", "spade");
    });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "About"));
    zerrit.AwaitIn("About", "QLabel", "Version 1.0, build 1");
    // About and the main window both have a button captioned X; the window title picks the right
    // one.
    zerrit.Click(zerrit.AwaitIn("About", "QPushButton", "X"));
    zerrit.AwaitState("About closed", [](const WidgetDump& dump) { return !dump.Window("About"); });

    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "X"));
    // Waiting for the exit comes before reading the file, so that anything written while closing
    // is already in it.
    EXPECT_EQ(zerrit.AwaitExit(), 0);
    std::ifstream ini(dir.File("zerrit.INI"));
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("spade"), std::string::npos) << settings;
}

// A port that is no number: OK and X are refused with the conversion error, the options stay open with
// every typed field, and once the port is a number they close and the settings file holds them all.
TEST(ZerritOnScreen, APortThatIsNoNumberKeepsTheOptionsOpenWithEveryTypedField)
{
    test::EnsureApplication();
    test::TestFolder dir;
    // Starts with a valid port, so the later error can come only from what is typed.
    testsupport::WriteFile(dir.File("zerrit.INI"), "[PROXY]\r\nUSE=1\r\nPORT=3128\r\n");
    testsupport::ProgramOnScreen zerrit(dir.File(""), {testsupport::BinaryDir() + "zerrit"},
                                        {"ZERRIT_INI=" + dir.File("zerrit.INI")}, kLimits);
    ASSERT_TRUE(zerrit.AwaitStart([](const WidgetDump& dump) { return OnlyIn(dump, kMain, "QLineEdit") != nullptr; }));
    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "Options"));
    zerrit.Click(zerrit.Await("the Proxy tab", [](const WidgetDump& dump) {
        return dump.Window("Options") ? dump.Part("tab", "Proxy") : nullptr;
    }));
    // Finds the box by the caption beside it, clicks it for the focus and selects the old text so
    // that typing replaces it. Without ctrl+a, typing abc would be added to the stored 3128.
    const auto typeInto = [&](const std::string& caption, const std::string& text) {
        zerrit.Click(zerrit.Await(caption, [&](const WidgetDump& dump) { return dump.Beside(caption, "QLineEdit"); }));
        zerrit.X().Key("ctrl+a");
        zerrit.X().Type(text);
    };
    typeInto("IP:", "127.0.0.1");
    typeInto("Port:", "abc");
    typeInto("Username:", "proxyuser");
    typeInto("Password:", "secret");
    // Holds while the options window is open and the port and user name are as typed; a box not
    // yet in the dump counts as not kept.
    const auto fieldsKept = [](const WidgetDump& dump) {
        const DumpLine* port = dump.Beside("Port:", "QLineEdit");
        const DumpLine* user = dump.Beside("Username:", "QLineEdit");
        return dump.Window("Options") && port && port->text == "abc" && user && user->text == "proxyuser";
    };
    // Both ways out of the window have to convert the port, so each is tried in turn from the same
    // state.
    for (const char* button : {"OK", "X"}) {
        zerrit.Click(zerrit.AwaitIn("Options", "QPushButton", button));
        // The box must carry the A flag, not merely exist, because Return goes to whichever window
        // is active.
        zerrit.AwaitState("the conversion error in an active box", [](const WidgetDump& dump) {
            const auto boxes = dump.All("widget", "QMessageBox", [](const DumpLine& box) { return box.Has('A'); });
            return !boxes.empty() && dump.Widget("QLabel", "'abc' is not a valid integer");
        });
        zerrit.X().Key("Return");
        // The error text must be gone before the next round; otherwise the second button's wait
        // could be met by the first one's message.
        zerrit.AwaitState(std::string("the options open with the typed fields after ") + button, [&](const WidgetDump& dump) {
            return !dump.Widget("QLabel", "'abc' is not a valid integer") && fieldsKept(dump);
        });
    }
    typeInto("Port:", "8080");
    zerrit.Click(zerrit.AwaitIn("Options", "QPushButton", "OK"));
    zerrit.AwaitState("the options closed", [](const WidgetDump& dump) { return !dump.Window("Options"); });
    // The program is still running here, so it is OK that writes the file and not the program's
    // exit.
    std::ifstream ini(dir.File("zerrit.INI"));
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    // Each piece runs to its line end, so PORT=80801, for example, would not match.
    for (const char* line : {"IP=127.0.0.1\r\n", "PORT=8080\r\n", "USER=proxyuser\r\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << " in " << settings;

    // The stored user name must come back into the window. The Proxy tab is not clicked again, so
    // its box has to be in the dump as soon as the options open.
    zerrit.Click(zerrit.AwaitIn(kMain, "QPushButton", "Options"));
    zerrit.AwaitState("the user name on reopening", [](const WidgetDump& dump) {
        const DumpLine* user = dump.Beside("Username:", "QLineEdit");
        return dump.Window("Options") && user && user->text == "proxyuser";
    });
}

} // namespace
} // namespace zerrit
