// Alt with a letter in the address box, on a German keyboard: the letters are system keys that type
// nothing and open nothing (the window has no mnemonics), so the selected address stays until AltGr's
// @ and € replace it as typed.
#include "zerrit/tests/OnScreen.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

namespace zerrit {
namespace {

using testsupport::DumpLine;
using testsupport::WidgetDump;

TEST(ZerritAltKeys, AltLettersTypeNothingInTheAddressBoxAltGrTypes)
{
    test::TestFolder dir;
    testsupport::ProgramOnScreen zerrit(dir.File(""), {testsupport::BinaryDir() + "zerrit"},
                                        {"ZERRIT_INI=" + dir.File("zerrit.INI")}, test::kScreenLimits);
    const auto addressBox = [](const WidgetDump& dump) { return test::OnlyIn(dump, test::kMainTitle, "QLineEdit"); };
    ASSERT_TRUE(zerrit.AwaitStart([&](const WidgetDump& dump) { return addressBox(dump) != nullptr; }));
    ASSERT_TRUE(zerrit.X().SetKeyboard("de"));
    zerrit.Click(zerrit.Await("the address box", addressBox));
    zerrit.X().Type("http://www.example.com/");
    zerrit.X().Key("ctrl+a");
    zerrit.AwaitState("the address typed and selected", [&](const WidgetDump& dump) {
        const DumpLine* box = addressBox(dump);
        return box && box->text == "http://www.example.com/" && box->Has('S');
    });
    zerrit.X().Key(std::vector<std::string>{"alt+o", "alt+l", "alt+a", "ISO_Level3_Shift+q", "b", "ISO_Level3_Shift+e"});
    zerrit.AwaitState("the selection replaced by AltGr's characters alone", [&](const WidgetDump& dump) {
        const DumpLine* box = addressBox(dump);
        return box && box->text == "@b€";
    });
    const WidgetDump after = zerrit.Dump();
    EXPECT_FALSE(after.Window("Options"));
    EXPECT_FALSE(after.Window("About"));
    zerrit.Click(zerrit.AwaitIn(test::kMainTitle, "QPushButton", "X"));
    EXPECT_EQ(zerrit.AwaitExit(), 0);
}

} // namespace
} // namespace zerrit
