// The windows at their default size as the display draws them: every caption, the totals line and the
// about window's texts are whole (their ink as wide as the text drawn whole, on as many lines as they
// have), inside their boxes and the window's frame, and apart from one another.
#include "zerrit/tests/OnScreen.h"
#include "zerrit/tests/Peers.h"
#include "zerrit/tests/ScreenInk.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zerrit {
namespace {

using testsupport::DumpLine;
using testsupport::WidgetDump;

// A text the display shows: where it may be drawn and its lines.
struct ShownText {
    std::string what;
    QRect area;
    QStringList lines;
};

// The number of runs of rows that hold ink in the area (a text's lines).
int InkLines(const QImage& shot, const QRect& area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool ink = !test::InkBox(shot, QRect(area.left(), y, area.width(), 1)).isEmpty();
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// The ink width of the text's widest line drawn whole in the font.
int WholeWidth(const ShownText& text, const QFont& font)
{
    int width = 0;
    for (const QString& line : text.lines)
        width = std::max(width, test::WholeTextInk(line, font).width());
    return width;
}

// What is wrong with the text on the screenshot; empty when it is whole. The text is drawn in the
// application's font, or with `smallest` in a font of smallest points or more, up to the application's.
std::string Fault(const QImage& shot, const ShownText& text, double smallest = 0)
{
    const QRect ink = test::InkBox(shot, text.area);
    QFont font = QApplication::font();
    int wholeWidth = WholeWidth(text, font);
    while (smallest > 0 && std::abs(ink.width() - wholeWidth) > 1 && font.pointSizeF() - 0.5 >= smallest) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        wholeWidth = WholeWidth(text, font);
    }
    std::ostringstream fault;
    if (ink.isEmpty())
        fault << text.what << ": no ink\n";
    else if (std::abs(ink.width() - wholeWidth) > 1 || InkLines(shot, text.area) != text.lines.size())
        fault << text.what << ": ink " << ink.width() << " px wide on " << InkLines(shot, text.area) << " lines, whole "
              << wholeWidth << " px on " << text.lines.size() << "\n";
    else if (ink.right() >= text.area.right() || ink.bottom() >= text.area.bottom())
        fault << text.what << ": ink reaches the box's edge\n";
    return fault.str();
}

ShownText LabelText(const DumpLine& label)
{
    return ShownText{label.text, test::BoxOf(label.box), QString::fromStdString(label.text).split('\n')};
}

// Polls screenshots until none of the texts is faulty, up to the limit; the faults of the last one.
std::string FaultsOnScreen(const testsupport::ProgramOnScreen& program, const std::string& shotFile,
                           const std::function<std::string(const QImage&, const WidgetDump&)>& faults)
{
    std::string last;
    testsupport::WaitUntil(
        [&] {
            last = faults(test::Screenshot(program.X(), shotFile), program.Dump());
            return last.empty();
        },
        test::kScreenLimits.step);
    return last;
}

std::string MainWindowFaults(const QImage& shot, const WidgetDump& dump)
{
    std::string faults;
    const auto headers = dump.All("widget", "QHeaderView", [](const DumpLine&) { return true; });
    if (headers.size() != 1)
        return "no list header\n";
    const QRect header = test::BoxOf(headers.front()->box);
    for (const char* caption : {"Keyword", "Count", "Density", "Prominence", "Tags"}) {
        const DumpLine* section = dump.Part("section", caption);
        if (!section) {
            faults += std::string(caption) + ": no section\n";
            continue;
        }
        const QRect box = test::BoxOf(section->box);
        // The tags column may reach past the list's right edge, which scrolls it into view.
        const bool inside = std::string(caption) == "Tags" ? header.contains(box.topLeft()) : header.contains(box);
        if (!inside)
            faults += std::string(caption) + ": the section lies outside the list\n";
        faults += Fault(shot, ShownText{caption, box.intersected(header), {caption}});
    }
    // The tags column is wide enough for every row's tags and the margins a cell keeps around its text.
    const int cellMargins = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    if (const DumpLine* tags = dump.Part("section", "Tags"))
        for (const DumpLine* row : dump.All("row", "QTreeWidget", [](const DumpLine&) { return true; }))
            if (row->columns.size() == 5 &&
                QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(row->columns[4])) + cellMargins > tags->box.width)
                faults += "the tags \"" + row->columns[4] + "\" are wider than their column\n";
    // The totals line is one line, its halves three blanks apart, in a smaller font where it needs one.
    const auto totals = dump.All("widget", "QLabel", [](const DumpLine& line) { return line.text.rfind("Total words", 0) == 0; });
    if (totals.size() != 1)
        return faults + "no totals line\n";
    if (totals.front()->text.find("   unique words/phrases found: ") == std::string::npos)
        faults += "the totals' halves are not three blanks apart\n";
    return faults + Fault(shot, LabelText(*totals.front()), 6);
}

std::string AboutWindowFaults(const QImage& shot, const WidgetDump& dump)
{
    const DumpLine* window = dump.Window("About");
    if (!window)
        return "no about window\n";
    std::string faults;
    std::vector<QRect> inks;
    for (const DumpLine* label : dump.WidgetsIn("About", "QLabel")) {
        if (label->text == "Z" || label->text == "About Zerrit") // the pictures
            continue;
        faults += Fault(shot, LabelText(*label));
        inks.push_back(test::InkBox(shot, test::BoxOf(label->box)));
    }
    // The frame is drawn along the window's edge; texts keep clear of it and of one another.
    const QRect inside = test::BoxOf(window->box).adjusted(8, 8, -8, -8);
    for (size_t i = 0; i < inks.size(); ++i) {
        if (!inside.contains(inks[i]))
            faults += "a text comes within 8 px of the frame\n";
        for (size_t j = i + 1; j < inks.size(); ++j)
            if (inks[i].adjusted(-3, -1, 3, 1).intersects(inks[j]))
                faults += "two texts run into each other\n";
    }
    return faults;
}

TEST(ZerritLayout, EveryTextIsWholeAtTheDefaultSize)
{
    test::EnsureApplication();
    test::TestFolder dir;
    std::filesystem::copy_file(test::DataFile("page.html"), dir.File("page.html"));
    testsupport::WriteFile(dir.File("zerrit.INI"), "[GENERAL]\r\nHIGH=10000\r\n");
    testsupport::ProgramOnScreen zerrit(dir.File(""), {testsupport::BinaryDir() + "zerrit"},
                                        {"ZERRIT_INI=" + dir.File("zerrit.INI")}, test::kScreenLimits);
    ASSERT_TRUE(zerrit.AwaitStart([](const WidgetDump& dump) { return test::OnlyIn(dump, test::kMainTitle, "QLineEdit"); }));
    zerrit.Click(zerrit.Await("the address box", [](const WidgetDump& dump) { return test::OnlyIn(dump, test::kMainTitle, "QLineEdit"); }));
    zerrit.X().Type(dir.File("page.html"));
    zerrit.X().Key("Return");
    zerrit.AwaitState("the totals of the page", [](const WidgetDump& dump) {
        return !dump.All("widget", "QLabel", [](const DumpLine& line) { return line.text.rfind("Total words/phrases found: 40/49", 0) == 0; }).empty();
    });
    EXPECT_EQ(FaultsOnScreen(zerrit, dir.File("main.png"), MainWindowFaults), "");

    zerrit.Click(zerrit.AwaitIn(test::kMainTitle, "QPushButton", "About"));
    zerrit.AwaitIn("About", "QLabel", "Version 1.0, build 1");
    EXPECT_EQ(FaultsOnScreen(zerrit, dir.File("about.png"), AboutWindowFaults), "");
    if (const char* keep = std::getenv("ZERRIT_SCREENSHOTS")) {
        std::filesystem::copy_file(dir.File("main.png"), std::string(keep) + "/main.png", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(dir.File("about.png"), std::string(keep) + "/about.png", std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace zerrit
