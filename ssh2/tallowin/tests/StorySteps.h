// Steps that several stories of the editor driven with real keys and clicks take.
#pragma once

#include "EditorOnScreen.h"

#include <optional>
#include <string>

namespace screentest {

// Whether the widget of the class with that text shows the flag.
bool Holds(const WidgetDump& dump, const std::string& className, const std::string& text, char flag);
// Clicks the main window's OK once the edits have enabled it.
void ClickOk(EditorOnScreen& editor);
// Types a line into the console and presses the key that runs it; waits for its echo.
void RunLine(EditorOnScreen& editor, const std::string& line, const std::string& enter = "Return");
// The text that follows the echo of the line in the console: the answer.
std::string AnswerTo(EditorOnScreen& editor, const std::string& line);
// An entry of a combo box's open list, null while none shows it.
const DumpLine* ListEntry(const WidgetDump& dump, const std::string& text);
// Double-clicks the line edit until its text shows selected (or it has none), so that what is typed
// next replaces it.
void SelectByDoubleClick(EditorOnScreen& editor, const std::optional<DumpLine>& line);

} // namespace screentest
