// The editor as a person uses it: the program on an X display of the test's own, driven with real keys
// and clicks, and what its windows show read from the widget dump.
#pragma once

#include "testsupport/ProgramOnScreen.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class SettingsRoot;

namespace screentest {

using testsupport::DumpLine;
using testsupport::WidgetDump;

// A settings file for a story: the defaults, changed by `prepare` when there is one, written by the
// codec as "settings.zmk" in the folder; its path, empty when it could not be written.
std::filesystem::path WriteSettingsFile(const std::filesystem::path& folder, const std::function<void(SettingsRoot&)>& prepare);

class EditorOnScreen : public testsupport::ProgramOnScreen {
public:
    // Starts the editor on the settings file, under a window manager with `windowManager`; `folder`
    // takes the dump and the logs.
    EditorOnScreen(const std::filesystem::path& folder, const std::filesystem::path& settingsFile, bool windowManager = false);

    // Whether the main window came up with its tree.
    bool Started() const { return m_started; }

    // A row of a list or tree by its path of first-column texts ("Settings/Server").
    std::optional<DumpLine> AwaitRow(const std::string& path) { return AwaitPart("row", path); }
    std::optional<DumpLine> AwaitTab(const std::string& text) { return AwaitPart("tab", text); }
    // The control of the class to the right of the caption that names it on a page.
    std::optional<DumpLine> AwaitControl(const std::string& caption, const std::string& className);
    // Clicks the row and waits for the page it shows (its title in the header).
    void OpenPage(const std::string& path);
    // The console's output so far.
    std::string ConsoleText();
    // The screen as the X server shows it (null when it could not be taken).
    QImage Screenshot() const;

private:
    bool m_started = false;
};

// What a user does with the editor, from a settings file written by the codec to the file the program
// leaves, read back with the codec.
struct EditorStory {
    std::function<void(SettingsRoot&)> prepare;  // the file's settings before the program starts; may be null
    std::function<void(EditorOnScreen&)> act;
    int exitCode;
    std::function<void(const SettingsRoot&)> saved;  // null: the file is left as it was
};
void RunStory(const EditorStory& story);

} // namespace screentest
