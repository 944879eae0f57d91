// The editor as a person uses it: the program on an X display of the test's own, driven with real keys
// and clicks, and what its windows show read from the widget dump. Every wait has a generous limit and
// fails the test with the dump and the program's output when it passes.
#pragma once

#include "testsupport/XDisplay.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace screentest {

using testsupport::DumpLine;
using testsupport::WidgetDump;

class EditorOnScreen {
public:
    // Starts the editor on the settings file; `folder` takes the dump and the logs.
    EditorOnScreen(const std::filesystem::path& folder, const std::filesystem::path& settingsFile);

    // Whether the display and the main window came up.
    bool Started() const { return m_started; }
    const testsupport::XvfbDisplay& X() const { return m_display; }

    // The line that find() picks from the dump once it picks one.
    std::optional<DumpLine> Await(const std::string& what, const std::function<const DumpLine*(const WidgetDump&)>& find);
    // Whether holds() comes true.
    bool AwaitState(const std::string& what, const std::function<bool(const WidgetDump&)>& holds);
    std::optional<DumpLine> AwaitWidget(const std::string& className, const std::string& text);
    // A row of a list or tree by its path of first-column texts ("Settings/Server").
    std::optional<DumpLine> AwaitRow(const std::string& path);
    std::optional<DumpLine> AwaitTab(const std::string& text);
    // The control of the class to the right of the caption that names it on a page.
    std::optional<DumpLine> AwaitControl(const std::string& caption, const std::string& className);
    // The widget that has the keyboard focus, once one has.
    std::optional<DumpLine> AwaitFocus();

    void Click(const std::optional<DumpLine>& line) const;
    void DoubleClick(const std::optional<DumpLine>& line) const;
    // Clicks the row and waits for the page it shows (its title in the header).
    void OpenPage(const std::string& path);
    // The console's output so far.
    std::string ConsoleText();

    // The exit code once the program has ended.
    std::optional<int> AwaitExit();
    // The dump and the program's output, for a failure.
    std::string Report() const;

private:
    std::string m_dumpFile;
    std::string m_logFile;
    testsupport::XvfbDisplay m_display;
    std::optional<testsupport::ChildProcess> m_program;
    bool m_started = false;
};

} // namespace screentest
