// The editor driven as a person drives it: the program on an X display of its own, real keys and clicks
// (xdotool), from a settings file written by the codec to the file the program leaves, read back with the
// codec. Each story says what the user does and what the saved file then holds.
#include "EditorOnScreen.h"

#include "ssh2/tallowin/codec/LogLevel.h"
#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/model/ProxyPasswordEvaluator.h"
#include "ssh2/tallowin/model/SettingsEnums.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <QColor>

#include <functional>

namespace {

using screentest::EditorOnScreen;
using testsupport::DumpLine;
using testsupport::WidgetDump;

constexpr const char* kHint = "type \"q\" for help";

struct Story {
    const char* name;
    std::function<void(SettingsRoot&)> prepare;  // the file's settings before the program starts
    std::function<void(EditorOnScreen&)> act;
    int exitCode;
    std::function<void(const SettingsRoot&)> saved;  // null: the file is left as it was
};

bool Holds(const WidgetDump& dump, const std::string& className, const std::string& text, char flag)
{
    const DumpLine* line = dump.Widget(className, text);
    return line && line->Has(flag);
}

bool Lacks(const WidgetDump& dump, const std::string& className, const std::string& text, char flag)
{
    const DumpLine* line = dump.Widget(className, text);
    return line && !line->Has(flag);
}

// Whether the widget of `line` has the focus and shows `text`.
bool FocusedWith(const WidgetDump& dump, const std::optional<DumpLine>& line, const std::string& text)
{
    const DumpLine* focused = dump.Focused();
    return line && focused && focused->widget == line->widget && focused->text == text;
}

// Clicks OK once the edits have enabled it.
void ClickOk(EditorOnScreen& editor)
{
    editor.AwaitState("OK enabled", [](const WidgetDump& dump) { return Holds(dump, "QPushButton", "OK", 'E'); });
    editor.Click(editor.AwaitWidget("QPushButton", "OK"));
}

// Types a line into the console and presses the key that runs it; waits for its echo.
void RunLine(EditorOnScreen& editor, const std::string& line, const std::string& enter = "Return")
{
    editor.X().Type(line);
    editor.X().Key(enter);
    editor.AwaitState("the echo of " + line, [&](const WidgetDump&) {
        return editor.ConsoleText().find("> " + line + "\n") != std::string::npos;
    });
}

// The text that follows the echo of the line in the console: the answer.
std::string AnswerTo(EditorOnScreen& editor, const std::string& line)
{
    const std::string text = editor.ConsoleText();
    const std::size_t echo = text.find("> " + line + "\n");
    return echo == std::string::npos ? std::string() : text.substr(echo + line.size() + 3);
}

void ConsoleInstructions(EditorOnScreen& editor)
{
    editor.Click(editor.AwaitTab("&Query"));
    // Shown by its tab, the console's input has the focus with its hint selected, so typing replaces it.
    editor.AwaitState("the hint selected in the focused input",
                      [](const WidgetDump& dump) { return Holds(dump, "QLineEdit", kHint, 'F') && Holds(dump, "QLineEdit", kHint, 'S'); });
    RunLine(editor, R"(server.logging.logFileDir "C:\\Pellmar\\log-files_2;old")");
    RunLine(editor, "server.acceptDelayMs 350", "KP_Enter");
    RunLine(editor, "server.omitVersion true");
    RunLine(editor, "q server.logging.logFileDir");
    EXPECT_EQ(AnswerTo(editor, "q server.logging.logFileDir").substr(0, 27), "C:\\Pellmar\\log-files_2;old\n");
    RunLine(editor, "q *");
    EXPECT_NE(AnswerTo(editor, "q *").find("acceptDelayMs 350"), std::string::npos) << editor.ConsoleText();
    // Alt+C shows the Configuration tab again, its pages refreshed from the instructions; Alt+Q the console.
    editor.X().Key("alt+c");
    editor.OpenPage("Settings/Server");
    editor.AwaitState("the console's value on the page",
                      [](const WidgetDump& dump) { return Holds(dump, "QCheckBox", "Omit server version", 'C'); });
    editor.X().Key("alt+q");
    editor.AwaitState("the Query tab selected", [](const WidgetDump& dump) {
        const DumpLine* tab = dump.Part("tab", "&Query");
        return tab && tab->Has('S');
    });
    ClickOk(editor);
}

// Ticks the Server page's check box with the mouse.
void TickOmitVersion(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server");
    editor.Click(editor.AwaitWidget("QCheckBox", "Omit server version"));
    editor.AwaitState("ticked", [](const WidgetDump& dump) { return Holds(dump, "QCheckBox", "Omit server version", 'C'); });
}

void CheckBoxesByMouse(EditorOnScreen& editor)
{
    TickOmitVersion(editor);
    editor.OpenPage("Settings/Server/Logging");
    const auto eventLog = editor.AwaitWidget("QCheckBox", "Log to Windows Event Log");
    for (const bool ticked : {false, true, false}) {
        editor.Click(eventLog);
        editor.AwaitState(ticked ? "ticked again" : "cleared", [&](const WidgetDump& dump) {
            return ticked ? Holds(dump, "QCheckBox", "Log to Windows Event Log", 'C')
                          : Lacks(dump, "QCheckBox", "Log to Windows Event Log", 'C');
        });
    }
    // The level that depends on it is disabled with it.
    editor.AwaitState("the level disabled", [](const WidgetDump& dump) {
        const DumpLine* combo = dump.Beside("Windows Event Log logging level", "QComboBox");
        return combo && !combo->Has('E');
    });
    ClickOk(editor);
}

// An entry of a combo box's open list (the tree's rows are paths from "Settings").
const DumpLine* ListEntry(const WidgetDump& dump, const std::string& text)
{
    const auto rows = dump.All("row", "", [&text](const DumpLine& row) { return row.text == text; });
    return rows.empty() ? nullptr : rows.front();
}

void ComboChoices(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server/Logging");
    // With the mouse: open the list and click an entry.
    editor.Click(editor.AwaitControl("Windows Event Log logging level", "QComboBox"));
    editor.Click(editor.Await("the list entry Errors", [](const WidgetDump& dump) { return ListEntry(dump, "Errors"); }));
    editor.AwaitState("Errors chosen", [](const WidgetDump& dump) {
        const DumpLine* combo = dump.Beside("Windows Event Log logging level", "QComboBox");
        return combo && combo->text == "Errors" && !ListEntry(dump, "Errors");
    });
    // With the keyboard: the next entry after a click that opens the list, then Enter.
    editor.Click(editor.AwaitControl("Textual log file logging level", "QComboBox"));
    editor.Await("the open list", [](const WidgetDump& dump) { return ListEntry(dump, "Errors, Warnings, Info"); });
    editor.X().Key(std::vector<std::string>{"Down", "Return"});
    editor.AwaitState("the next level chosen", [](const WidgetDump& dump) {
        const DumpLine* combo = dump.Beside("Textual log file logging level", "QComboBox");
        return combo && combo->text == "Errors, Warnings, Info, Trace";
    });
    ClickOk(editor);
}

// Double-clicks the line edit until the dump shows its text selected (or it has none), so that what is
// typed next replaces it: on a loaded machine two clicks can arrive too far apart to be one double-click.
void SelectByDoubleClick(EditorOnScreen& editor, const std::optional<DumpLine>& line)
{
    const auto selected = [&] {
        const WidgetDump dump = editor.Dump();
        for (const DumpLine* shown :
             dump.All("widget", "QLineEdit", [&](const DumpLine& each) { return each.widget == line->widget; }))
            return shown->Has('S') || shown->text.empty();
        return false;
    };
    if (!line || !testsupport::RetryUntil(5, std::chrono::seconds(20), [&] { editor.DoubleClick(line); }, selected))
        ADD_FAILURE() << "the text of the field was never selected";
}

// The IP address of a new binding typed with dots and digits into its address field: a dot moves on
// to the next part. The port is clicked as soon as the address is typed, as a quick typist does: keys
// typed before a click stay where they were typed, however far behind the program is.
void BindingAdded(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server/Bindings");
    editor.Click(editor.AwaitWidget("QPushButton", "Add"));
    editor.Await("the entry editor", [](const WidgetDump& dump) { return dump.Window("Adding new entry to Bindings"); });
    const auto field = editor.AwaitControl("Listening interface", "QLineEdit");
    SelectByDoubleClick(editor, editor.Await("the address's first part", [&](const WidgetDump& dump) -> const DumpLine* {
        const auto parts = dump.All("widget", "QLineEdit", [&](const DumpLine& line) { return field && line.parent == field->widget; });
        return parts.size() == 4 ? parts.front() : nullptr;
    }));
    editor.X().Type("192.168.10.20");
    const auto port = editor.AwaitControl("Listening port", "QLineEdit");
    SelectByDoubleClick(editor, port);
    editor.X().Type("2222");
    editor.AwaitState("the port typed", [&](const WidgetDump& dump) { return FocusedWith(dump, port, "2222"); });
    editor.Click(editor.Await("the entry editor's OK", [](const WidgetDump& dump) {
        return dump.WidgetIn("Adding new entry to Bindings", "QPushButton", "OK");
    }));
    editor.AwaitRow("192.168.10.20");
    ClickOk(editor);
}

void BindingEditedAndRemoved(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server/Bindings");
    editor.DoubleClick(editor.AwaitRow("10.0.0.5"));
    editor.Await("the entry editor", [](const WidgetDump& dump) { return dump.Window("Edit existing entry of Bindings"); });
    const auto port = editor.AwaitControl("Listening port", "QLineEdit");
    SelectByDoubleClick(editor, port);
    editor.X().Type("2022");
    editor.AwaitState("the port typed", [&](const WidgetDump& dump) { return FocusedWith(dump, port, "2022"); });
    // The editor's OK is available once something in the page changed.
    editor.Click(editor.Await("the entry editor's OK enabled", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* ok = dump.WidgetIn("Edit existing entry of Bindings", "QPushButton", "OK");
        return ok && ok->Has('E') ? ok : nullptr;
    }));
    editor.AwaitState("the row edited", [](const WidgetDump& dump) {
        const DumpLine* row = dump.Part("row", "10.0.0.5");
        return row && row->columns.size() == 2 && row->columns[1] == "2022" && !dump.Window("Edit existing entry of Bindings");
    });
    // The edited row's selection may enable Remove already: the clicked row selected is what the click did.
    editor.Click(editor.AwaitRow("0.0.0.0"));
    editor.AwaitState("the other row selected, Remove enabled", [](const WidgetDump& dump) {
        const DumpLine* row = dump.Part("row", "0.0.0.0");
        return row && row->Has('S') && Holds(dump, "QPushButton", "Remove", 'E');
    });
    editor.Click(editor.AwaitWidget("QPushButton", "Remove"));
    editor.AwaitState("the row removed", [](const WidgetDump& dump) { return !dump.Part("row", "0.0.0.0"); });
    ClickOk(editor);
}

// Presses Tab and waits for the focus to leave the widget `focus`; the widget it reached.
std::optional<DumpLine> TabOn(EditorOnScreen& editor, const std::string& focus)
{
    editor.X().Key("Tab");
    return editor.Await("the focus moved by Tab", [&](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* focused = dump.Focused();
        return focused && focused->widget != focus ? focused : nullptr;
    });
}

// Keys only: Enter in a page's edit keeps the value and moves on, Tab goes round the dialog to OK,
// Shift+Tab back, and Enter on OK saves.
void KeyboardOnly(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server");
    const auto delay = editor.AwaitControl("Accept delay (ms)", "QLineEdit");
    SelectByDoubleClick(editor, delay);
    editor.X().Type("450");
    editor.X().Key("Return");
    // Another widget focused and the whole value in the field: while "450" is typed the field holds
    // other texts.
    editor.AwaitState("the focus moved on with the value kept", [&](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        const DumpLine* field = dump.Beside("Accept delay (ms)", "QLineEdit");
        return delay && focused && focused->widget != delay->widget && field && field->text == "450" &&
               Holds(dump, "QPushButton", "OK", 'E');
    });
    bool onOk = false;
    std::string focus = editor.AwaitFocus().value_or(DumpLine{}).widget;
    for (int tabs = 0; tabs < 60 && !onOk; ++tabs) {
        const auto moved = TabOn(editor, focus);
        if (!moved)
            break;
        focus = moved->widget;
        onOk = moved->className == "QPushButton" && moved->text == "OK";
    }
    ASSERT_TRUE(onOk) << editor.Report();
    editor.X().Key("shift+Tab");
    editor.AwaitState("Shift+Tab back into the page", [](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        return focused && focused->text != "OK";
    });
    editor.X().Key("Tab");
    editor.AwaitState("OK focused again", [](const WidgetDump& dump) { return Holds(dump, "QPushButton", "OK", 'F'); });
    editor.X().Key("Return");
}

// A change, the wheel over a page, a press on Cancel taken back by leaving it, then Cancel.
void CancelledByMouse(EditorOnScreen& editor)
{
    TickOmitVersion(editor);
    // With the focus in the page, the wheel over a caption scrolls the page, 20 pixels a notch.
    editor.OpenPage("Settings/Session");
    const auto timeout = editor.AwaitControl("Session timeout (s)", "QLineEdit");
    editor.Click(timeout);
    editor.AwaitState("the page's edit focused", [&](const WidgetDump& dump) { return FocusedWith(dump, timeout, "0"); });
    const auto caption = editor.AwaitWidget("QLabel", "Session timeout (s)");
    ASSERT_TRUE(caption);
    editor.X().Wheel(caption->box.CentreX(), caption->box.CentreY(), -2);
    editor.AwaitState("the page scrolled down", [&](const WidgetDump& dump) {
        const DumpLine* moved = dump.Widget("QLabel", "Session timeout (s)");
        return moved && moved->box.y == caption->box.y - 40;
    });
    const auto cancel = editor.AwaitWidget("QPushButton", "Cancel");
    ASSERT_TRUE(cancel);
    editor.X().Press(cancel->box.CentreX(), cancel->box.CentreY());
    editor.AwaitState("Cancel held down", [](const WidgetDump& dump) { return Holds(dump, "QPushButton", "Cancel", 'D'); });
    editor.X().MoveTo(cancel->box.CentreX(), cancel->box.y - 100);
    editor.AwaitState("Cancel let go", [](const WidgetDump& dump) { return Lacks(dump, "QPushButton", "Cancel", 'D'); });
    editor.X().Release();
    editor.OpenPage("Settings/Server");  // the window goes on after the release away from Cancel
    editor.Click(cancel);
}

void CancelledByEscape(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server");
    const auto delay = editor.AwaitControl("Accept delay (ms)", "QLineEdit");
    SelectByDoubleClick(editor, delay);
    editor.X().Type("9");
    editor.AwaitState("typed", [&](const WidgetDump& dump) { return FocusedWith(dump, delay, "9"); });
    editor.X().Key("Escape");
}

// The wheel goes to the window with the focus, as on Windows: with the focus in one of the page's edits,
// each notch over a combo box, an edit or the tree scrolls the page by 20 pixels (down, then up, as the
// page is not much taller than its window) and changes no value.
// A combo box that has the focus (its list opened and closed again) turns to its next value itself.
void WheelOverCombosEditAndTree(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Session");
    const auto login = editor.AwaitControl("Login timeout (s)", "QLineEdit");
    editor.Click(login);
    editor.AwaitState("the page's edit focused", [&](const WidgetDump& dump) { return FocusedWith(dump, login, "60"); });
    const auto treeRow = editor.AwaitRow("Settings/Domain order");
    ASSERT_TRUE(treeRow);
    const std::function<const DumpLine*(const WidgetDump&)> underPointer[] = {
        [](const WidgetDump& dump) { return dump.Beside("Password cache auto-save behavior", "QComboBox"); },
        [](const WidgetDump& dump) { return dump.Beside("Kerberos 5 authentication", "QComboBox"); },
        [](const WidgetDump& dump) { return dump.Beside("IP blocking - threshold", "QLineEdit"); },
        [](const WidgetDump& dump) { return dump.Part("row", "Settings/Domain order"); },
    };
    int notch = -1;
    for (const auto& find : underPointer) {
        const auto target = editor.Await("the control under the pointer", find);
        const auto reference = editor.AwaitWidget("QLabel", "Password cache auto-save behavior");
        ASSERT_TRUE(target && reference);
        editor.X().Wheel(target->box.CentreX(), target->box.CentreY(), notch);
        editor.AwaitState("the page scrolled by one notch", [&](const WidgetDump& dump) {
            const DumpLine* moved = dump.Widget("QLabel", "Password cache auto-save behavior");
            return moved && moved->box.y == reference->box.y + 20 * notch;
        });
        notch = -notch;
    }
    const WidgetDump after = editor.Dump();
    const DumpLine* cache = after.Beside("Password cache auto-save behavior", "QComboBox");
    const DumpLine* kerberos = after.Beside("Kerberos 5 authentication", "QComboBox");
    const DumpLine* row = after.Part("row", "Settings/Domain order");
    ASSERT_TRUE(cache && kerberos && row);
    EXPECT_EQ(cache->text, "Public-key accounts");
    EXPECT_EQ(kerberos->text, "Allowed");
    EXPECT_EQ(row->box.y, treeRow->box.y);
    EXPECT_TRUE(Lacks(after, "QPushButton", "OK", 'E'));
    // The Kerberos combo takes the focus with a click that opens its list; Escape closes the list.
    editor.Click(*kerberos);
    editor.Await("the open list", [](const WidgetDump& dump) { return ListEntry(dump, "Required"); });
    editor.X().Key("Escape");
    editor.AwaitState("the list closed, the combo focused", [](const WidgetDump& dump) {
        const DumpLine* combo = dump.Beside("Kerberos 5 authentication", "QComboBox");
        return combo && combo->Has('F') && !ListEntry(dump, "Required");
    });
    editor.X().Wheel(row->box.CentreX(), row->box.CentreY(), -1);
    editor.AwaitState("the focused combo turned to Required, which disables NTLM", [](const WidgetDump& dump) {
        const DumpLine* combo = dump.Beside("Kerberos 5 authentication", "QComboBox");
        const DumpLine* ntlm = dump.Beside("NTLM authentication", "QComboBox");
        return combo && combo->text == "Required" && ntlm && !ntlm->Has('E');
    });
    ClickOk(editor);
}

// Tab goes round the Server page's controls from the tree, through "Accept delay" and out of it again,
// without a key that types: OK stays disabled all the way.
void TabbedThroughAnEdit(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Server");
    const auto delay = editor.AwaitControl("Accept delay (ms)", "QLineEdit");
    ASSERT_TRUE(delay);
    bool left = false;
    bool entered = false;
    std::string focus = editor.AwaitFocus().value_or(DumpLine{}).widget;
    for (int tabs = 0; tabs < 20 && !left; ++tabs) {
        const auto moved = TabOn(editor, focus);
        ASSERT_TRUE(moved);
        EXPECT_TRUE(Lacks(editor.Dump(), "QPushButton", "OK", 'E')) << "after Tab to " << moved->text;
        left = entered;
        entered = moved->widget == delay->widget;
        focus = moved->widget;
    }
    ASSERT_TRUE(left) << "the focus never passed through the edit\n" << editor.Report();
    editor.X().Key("Escape");
}

// The scroll bar of a scroll area (its widget), vertical or sideways, as the dump shows it; null while
// it is hidden.
const DumpLine* BarOf(const WidgetDump& dump, const std::string& area, bool vertical)
{
    for (const DumpLine* container : dump.All("widget", "QWidget", [&](const DumpLine& line) { return line.parent == area; }))
        for (const DumpLine* bar : dump.All("widget", "QScrollBar", [&](const DumpLine& line) {
                 return line.parent == container->widget && (line.box.height > line.box.width) == vertical;
             }))
            return bar;
    return nullptr;
}

// The console's output has a vertical bar from the start, disabled while everything shows; long
// answers enable it, and its thumb (at the bottom, where the newest answer is) stands out from the
// groove above it.
void ConsoleScrollBar(EditorOnScreen& editor)
{
    editor.Click(editor.AwaitTab("&Query"));
    const auto barOf = [](const WidgetDump& dump) -> const DumpLine* {
        const auto outputs = dump.All("widget", "QTextEdit", [](const DumpLine& line) {
            return line.text.rfind("Results will appear here.", 0) == 0;
        });
        return outputs.empty() ? nullptr : BarOf(dump, outputs.front()->widget, true);
    };
    const auto shown = editor.Await("the console's vertical bar", barOf);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->Has('E'));
    RunLine(editor, "q ?");
    RunLine(editor, "q server.?");
    const auto bar = editor.Await("the bar enabled by long answers", [&](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* found = barOf(dump);
        return found && found->Has('E') ? found : nullptr;
    });
    ASSERT_TRUE(bar);
    const QImage screen = editor.Screenshot();
    ASSERT_FALSE(screen.isNull());
    const int x = bar->box.CentreX();
    const int arrow = bar->box.width;
    const QColor groove = screen.pixelColor(x, bar->box.y + arrow + 4);
    const QColor thumb = screen.pixelColor(x, bar->box.y + bar->box.height - arrow - 4);
    EXPECT_LE(thumb.lightness() + 20, groove.lightness()) << "thumb " << thumb.name().toStdString() << ", groove "
                                                          << groove.name().toStdString();
    editor.Click(editor.AwaitWidget("QPushButton", "Cancel"));
}

int PixelsOf(const QImage& screen, const testsupport::DumpBox& box, const std::function<bool(QColor)>& which)
{
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            count += which(screen.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The header title in its blue, the tree scrolled sideways to a caption wider than itself (never cut
// with "..."), a member page on its own background with an inline page's title in blue on its frame,
// and an error balloon whose window has the balloon's shape: beside its stem the page shows, not black.
void HeaderTreeAndBalloonDrawn(EditorOnScreen& editor)
{
    const auto title = editor.AwaitWidget("QLabel", "Settings");
    ASSERT_TRUE(title);
    editor.AwaitState("the title drawn in its blue, nothing of it black", [&](const WidgetDump&) {
        const QImage screen = editor.Screenshot();
        return !screen.isNull() && PixelsOf(screen, title->box, [](QColor c) { return c == QColor(0, 70, 213); }) > 20 &&
               PixelsOf(screen, title->box, [](QColor c) { return c.lightness() < 40; }) == 0;
    });

    const auto row = editor.AwaitRow("Settings/Algorithms/Data integrity protection");
    const auto sideways = editor.Await("the tree's sideways bar", [](const WidgetDump& dump) -> const DumpLine* {
        const auto trees = dump.All("widget", "QTreeWidget", [](const DumpLine&) { return true; });
        return trees.empty() ? nullptr : BarOf(dump, trees.front()->widget, false);
    });
    ASSERT_TRUE(row && sideways);
    editor.X().Click(sideways->box.x + sideways->box.width - 4, sideways->box.CentreY());
    editor.AwaitState("the tree scrolled sideways", [&](const WidgetDump& dump) {
        const DumpLine* moved = dump.Part("row", "Settings/Algorithms/Data integrity protection");
        return moved && moved->box.x < row->box.x;
    });

    editor.OpenPage("Settings/Server");
    const auto widthLabel = editor.AwaitWidget("QLabel", "Max Gorvat Buffer Width");
    ASSERT_TRUE(widthLabel);
    const WidgetDump server = editor.Dump();
    const auto parentOf = [&server](const DumpLine& child) {
        const auto found = server.All("widget", "", [&](const DumpLine& line) { return line.widget == child.parent; });
        return found.empty() ? DumpLine{} : *found.front();
    };
    const DumpLine inlinePage = parentOf(*widthLabel);
    const DumpLine page = parentOf(inlinePage);
    const testsupport::DumpBox frameTop{inlinePage.box.x, inlinePage.box.y, inlinePage.box.width, 14};
    editor.AwaitState("the page's background and the inline page's title drawn", [&](const WidgetDump&) {
        const QImage screen = editor.Screenshot();
        return !screen.isNull() &&
               screen.pixelColor(page.box.x + page.box.width - 30, page.box.y + page.box.height - 10) ==
                   QColor(248, 248, 243) &&
               PixelsOf(screen, frameTop, [](QColor c) { return c.blue() > 150 && c.blue() > c.red() + 80; }) > 10;
    });
    SelectByDoubleClick(editor, editor.AwaitControl("Accept delay (ms)", "QLineEdit"));
    const QImage before = editor.Screenshot();
    editor.X().Type("x");
    editor.X().Key("Tab");
    const auto balloon = editor.Await("the error balloon", [](const WidgetDump& dump) -> const DumpLine* {
        const auto tips = dump.All("widget", "QWidget", [](const DumpLine& line) { return line.parent == "0" && line.text.empty(); });
        return tips.empty() ? nullptr : tips.front();
    });
    ASSERT_TRUE(balloon);
    const QImage shown = editor.Screenshot();
    ASSERT_FALSE(shown.isNull() || before.isNull());
    const int y = balloon->box.y + 2;
    for (const int x : {balloon->box.x + 2, balloon->box.x + balloon->box.width - 3})
        EXPECT_EQ(shown.pixelColor(x, y), before.pixelColor(x, y)) << "at " << x << "," << y;
    editor.X().Key("Escape");
}

constexpr const char* kProfileEditor = "Edit existing entry of Proxy profiles";
constexpr const char* kPasswordDialog = "Proxy password";
constexpr const char* kTypedPassword = "s3cr.et;X";

// The password dialog of an entry editor's password link: two masked fields, OK only while they agree,
// Enter on the default OK; the link's summary then reads "set".
void ProxyPasswordSet(EditorOnScreen& editor)
{
    editor.OpenPage("Settings/Proxy profiles");
    editor.DoubleClick(editor.AwaitRow("office"));
    editor.Click(editor.AwaitIn(kProfileEditor, "QLabel", "Proxy password"));
    // The dialog's first field, empty, has the focus (not a field of the entry editor behind it).
    editor.AwaitState("the password field focused in its dialog", [](const WidgetDump& dump) {
        const DumpLine* field = dump.WidgetIn(kPasswordDialog, "QLineEdit", "");
        return field && field->Has('F');
    });
    const std::string first = editor.AwaitFocus().value_or(DumpLine{}).widget;
    editor.X().Type(kTypedPassword);
    editor.X().Key("Tab");
    editor.X().Type("s3cr.et;Y");
    // The second field's nine: the first shows as many before the Tab has moved on.
    editor.AwaitState("both typed, masked, and OK disabled while they differ", [&](const WidgetDump& dump) {
        const DumpLine* focused = dump.Focused();
        const DumpLine* ok = dump.WidgetIn(kPasswordDialog, "QPushButton", "OK");
        return focused && focused->widget != first && focused->text == "*********" && ok && !ok->Has('E') &&
               dump.Text().find("s3cr") == std::string::npos;
    });
    editor.X().Key("BackSpace");
    editor.X().Type("X");
    editor.AwaitState("OK enabled once they agree", [](const WidgetDump& dump) {
        const DumpLine* ok = dump.WidgetIn(kPasswordDialog, "QPushButton", "OK");
        return ok && ok->Has('E');
    });
    editor.X().Key("Return");
    editor.AwaitState("the dialog closed and the summary set", [](const WidgetDump& dump) {
        return !dump.Window(kPasswordDialog) && dump.WidgetIn(kProfileEditor, "QLabel", "set");
    });
    editor.Click(editor.Await("the entry editor's OK enabled", [](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* ok = dump.WidgetIn(kProfileEditor, "QPushButton", "OK");
        return ok && ok->Has('E') ? ok : nullptr;
    }));
    editor.AwaitState("the entry editor closed", [](const WidgetDump& dump) { return !dump.Window(kProfileEditor); });
    ClickOk(editor);
}

void AddProxyProfile(SettingsRoot& settings)
{
    ProxyProfile* profile = settings.m_proxyProfiles.CreateNew();
    profile->m_profileName = DuDarString("office");
    ASSERT_EQ(settings.m_proxyProfiles.CommitNew(), 0u);
}

void AddBinding(SettingsRoot& settings, DWORD address, DWORD port)
{
    Binding* binding = settings.m_server.m_bindings.CreateNew();
    binding->m_interface = address;
    binding->m_port = port;
    binding->OnMembersChanged();
    ASSERT_EQ(settings.m_server.m_bindings.CommitNew(), 0u);
}

const Story kStories[] = {
    {"ConsoleInstructionsWithPunctuationAndTabKeys", nullptr, ConsoleInstructions, 0,
     [](const SettingsRoot& saved) {
         EXPECT_EQ(saved.m_server.m_logging.m_logFileDir, u"C:\\Pellmar\\log-files_2;old");
         EXPECT_EQ(saved.m_server.m_acceptDelayMs, 350u);
         EXPECT_TRUE(saved.m_server.m_omitVersion);
     }},
    {"CheckBoxesTickedAndClearedWithTheMouse", nullptr, CheckBoxesByMouse, 0,
     [](const SettingsRoot& saved) {
         EXPECT_TRUE(saved.m_server.m_omitVersion);
         EXPECT_FALSE(saved.m_server.m_logging.m_logToEventLog);
     }},
    {"ComboValuesChosenWithTheMouseAndKeys", nullptr, ComboChoices, 0,
     [](const SettingsRoot& saved) {
         EXPECT_EQ(saved.m_server.m_logging.m_eventLogLevel, logLevelE);
         EXPECT_EQ(saved.m_server.m_logging.m_logFileLevel, logLevelEWIT);
     }},
    {"BindingAddedWithItsAddressTyped", nullptr, BindingAdded, 0,
     [](const SettingsRoot& saved) {
         ASSERT_EQ(saved.m_server.m_bindings.EntryCount(), 2u);
         bool found = false;
         for (std::size_t i = 0; i < 2; ++i) {
             const Binding* binding = saved.m_server.m_bindings.ElementAt(i);
             found = found || (binding->m_interface == 0xC0A80A14u && binding->m_port == 2222u);
         }
         EXPECT_TRUE(found);
     }},
    {"BindingEditedAndAnotherRemoved", [](SettingsRoot& settings) { AddBinding(settings, 0x0A000005, 2200); },
     BindingEditedAndRemoved, 0,
     [](const SettingsRoot& saved) {
         ASSERT_EQ(saved.m_server.m_bindings.EntryCount(), 1u);
         EXPECT_EQ(saved.m_server.m_bindings.ElementAt(0)->m_interface, 0x0A000005u);
         EXPECT_EQ(saved.m_server.m_bindings.ElementAt(0)->m_port, 2022u);
     }},
    {"KeyboardOnlyEnterTabAndEnterOnOk", nullptr, KeyboardOnly, 0,
     [](const SettingsRoot& saved) { EXPECT_EQ(saved.m_server.m_acceptDelayMs, 450u); }},
    {"ProxyPasswordSetInItsDialog", AddProxyProfile, ProxyPasswordSet, 0,
     [](const SettingsRoot& saved) {
         const ProxyProfile* office = nullptr;
         for (std::size_t i = 0; i < saved.m_proxyProfiles.EntryCount(); ++i)
             if (std::string(saved.m_proxyProfiles.ElementAt(i)->m_profileName.c_str()) == "office")
                 office = saved.m_proxyProfiles.ElementAt(i);
         ASSERT_NE(office, nullptr);
         ProxyPasswordEvaluator password(office->m_proxyPassword);
         ErrorInfo errors;
         ASSERT_TRUE(password.SetPlainFromCrypt(errors));
         EXPECT_EQ(std::string(password.plain.begin(), password.plain.end()), kTypedPassword);
         password.plain.resize(0);
     }},
    {"WheelScrollsThePageAndTurnsOnlyTheFocusedCombo", nullptr, WheelOverCombosEditAndTree, 0,
     [](const SettingsRoot& saved) {
         EXPECT_EQ(saved.m_session.m_kerberos5Auth, AuthRequired);
         EXPECT_EQ(saved.m_session.m_ntlmAuth, AuthAllowed);
         EXPECT_EQ(saved.m_session.m_pwCacheAutoSave, PwCachePkAccounts);
     }},
    {"TabbingThroughAnEditModifiesNothing", nullptr, TabbedThroughAnEdit, 1, nullptr},
    {"ConsoleOutputHasItsScrollBar", nullptr, ConsoleScrollBar, 1, nullptr},
    {"HeaderTreeAndBalloonDrawnAsLaidOut", nullptr, HeaderTreeAndBalloonDrawn, 1, nullptr},
    {"CancelLeavesTheFile", nullptr, CancelledByMouse, 1, nullptr},
    {"EscapeLeavesTheFile", nullptr, CancelledByEscape, 1, nullptr},
};

class RealInput : public testing::TestWithParam<Story> {};

TEST_P(RealInput, TheStoryEndsInTheSavedFile)
{
    const std::string folder = testsupport::MakeTempTree("tallowin-screen");
    struct Removed {
        std::string path;
        ~Removed() { testsupport::RemoveTempTree(path); }
    } removed{folder};
    const std::filesystem::path file = screentest::WriteSettingsFile(folder, GetParam().prepare);
    ASSERT_FALSE(file.empty());
    const std::string before = testsupport::ReadFile(file.string());
    {
        EditorOnScreen editor(folder, file);
        ASSERT_TRUE(editor.Started());
        GetParam().act(editor);
        EXPECT_EQ(editor.AwaitExit(), GetParam().exitCode) << editor.Report();
    }
    if (!GetParam().saved) {
        EXPECT_EQ(testsupport::ReadFile(file.string()), before);
        return;
    }
    PellmarSettings reloaded(true);
    ASSERT_TRUE(reloaded.Load(KvLib::WindowsPath(AnsiText(file.string()))));
    GetParam().saved(reloaded.Settings());
}

INSTANTIATE_TEST_SUITE_P(Stories, RealInput, testing::ValuesIn(kStories),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
