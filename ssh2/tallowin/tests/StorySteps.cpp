/*
 * Shared steps that drive the editor through its screen and wait on what it shows. Actions go in
 * as clicks and keys, and their effect is read back from a widget dump or the console text.
 * AnswerTo relies on RunLine having run the same line first, since both look for the same echo.
 */
#include "StorySteps.h"

#include <gtest/gtest.h>

namespace screentest {

bool Holds(const WidgetDump& dump, const std::string& className, const std::string& text, char flag)
{
    const DumpLine* line = dump.Widget(className, text);
    // A widget missing from the dump counts as not having the flag.
    return line && line->Has(flag);
}

void ClickOk(EditorOnScreen& editor)
{
    editor.AwaitState("OK enabled", [](const WidgetDump& dump) { return Holds(dump, "QPushButton", "OK", 'E'); });
    editor.Click(editor.AwaitWidget("QPushButton", "OK"));
}

void RunLine(EditorOnScreen& editor, const std::string& line, const std::string& enter)
{
    editor.X().Type(line);
    editor.X().Key(enter);
    editor.AwaitState("the echo of " + line, [&](const WidgetDump&) {
        return editor.ConsoleText().find("> " + line + "\n") != std::string::npos;
    });
}

std::string AnswerTo(EditorOnScreen& editor, const std::string& line)
{
    const std::string text = editor.ConsoleText();
    const std::size_t echo = text.find("> " + line + "\n");
    // The 3 covers "> " and the newline: for "q x" echoed at 0, the answer starts at 6. It runs to
    // the console's end.
    return echo == std::string::npos ? std::string() : text.substr(echo + line.size() + 3);
}

const DumpLine* ListEntry(const WidgetDump& dump, const std::string& text)
{
    const auto rows = dump.All("row", "QListView", [&text](const DumpLine& row) { return row.text == text; });
    return rows.empty() ? nullptr : rows.front();
}

// On a loaded machine two clicks can arrive too far apart to be one double-click: they are made again.
void SelectByDoubleClick(EditorOnScreen& editor, const std::optional<DumpLine>& line)
{
    const auto selected = [&] {
        const WidgetDump dump = editor.Dump();
        // Matched by widget, as the text may change; an empty field can't show a selection.
        for (const DumpLine* shown :
             dump.All("widget", "QLineEdit", [&](const DumpLine& each) { return each.widget == line->widget; }))
            return shown->Has('S') || shown->text.empty();
        return false;
    };
    // Tested first because `selected` dereferences the line.
    if (!line || !testsupport::RetryUntil(5, std::chrono::seconds(20), [&] { editor.DoubleClick(line); }, selected))
        ADD_FAILURE() << "the text of the field was never selected";
}

} // namespace screentest
