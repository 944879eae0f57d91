// The stories of the editor driven as a person drives it: each starts the program on a settings file
// written by the codec, acts with real keys and clicks, and reads back the file the program leaves;
// and the steps several stories take.
#pragma once

#include "EditorOnScreen.h"

#include "ssh2/tallowin/model/SettingsRoot.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace screentest {

struct Story {
    const char* name;
    std::function<void(SettingsRoot&)> prepare;  // the file's settings before the program starts
    std::function<void(EditorOnScreen&)> act;
    int exitCode;
    std::function<void(const SettingsRoot&)> saved;  // null: the file is left as it was
};

// A failing story names itself.
inline void PrintTo(const Story& story, std::ostream* out) { *out << story.name; }

// Runs the story and checks the program's exit code and the file it left.
void RunStory(const Story& story);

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
