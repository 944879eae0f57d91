// A window program as a person uses it: started on an Xvfb display of its own, driven with real keys
// and clicks (XDisplay.h), and what its windows show read from the widget dump (WidgetDump.h). Every
// wait ends at the test's own limit and then fails the test with the dump and the program's output.
#pragma once

#include "testsupport/TmuxServer.h"
#include "testsupport/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ProgramOnScreen {
public:
    struct Limits {
        std::chrono::milliseconds start;  // for the first window
        std::chrono::milliseconds step;   // for each state after an action, and for the program's end
    };

    // Starts the program (argv, with `environment` over the display's) once the display is up, and with
    // `windowManager` once a window manager runs on it (WindowManager::Installed() tells whether one
    // can); the dump, the program's output and the display's log go into `folder`.
    ProgramOnScreen(const std::string& folder, const std::vector<std::string>& argv, std::vector<std::string> environment,
                    Limits limits, bool windowManager = false)
        : m_dumpFile(folder + "/widgets.txt"), m_logFile(folder + "/program.log"), m_limits(limits),
          m_display(folder + "/xvfb.log")
    {
        if (m_display.Name().empty()) {
            ADD_FAILURE() << "Xvfb did not start: " << ReadFile(folder + "/xvfb.log");
            return;
        }
        if (windowManager && !m_manager.emplace(m_display, folder + "/manager.ready", folder + "/manager.log").Up()) {
            ADD_FAILURE() << "the window manager did not start: " << ReadFile(folder + "/manager.log");
            return;
        }
        std::vector<std::string> full = m_display.ProgramEnvironment(m_dumpFile);
        full.insert(full.end(), environment.begin(), environment.end());
        m_program.emplace(argv, full, m_logFile);
    }

    const XvfbDisplay& X() const { return m_display; }
    WidgetDump Dump() const { return WidgetDump::Read(m_dumpFile); }

    // Whether the program shows what `ready` waits for within the start limit.
    bool AwaitStart(const std::function<bool(const WidgetDump&)>& ready)
    {
        const bool started = m_program && WaitUntil([&] { return ready(Dump()); }, m_limits.start);
        if (!started)
            ADD_FAILURE() << "the program's window did not come up\n" << Report();
        return started;
    }

    // The line that find() picks from the dump once it picks one.
    std::optional<DumpLine> Await(const std::string& what, const std::function<const DumpLine*(const WidgetDump&)>& find)
    {
        std::optional<DumpLine> found;
        WaitUntil(
            [&] {
                const WidgetDump dump = Dump();
                if (const DumpLine* line = find(dump))
                    found = *line;
                return found.has_value();
            },
            m_limits.step);
        if (!found)
            ADD_FAILURE() << "never shown: " << what << "\n" << Report();
        return found;
    }

    // Whether holds() comes true.
    bool AwaitState(const std::string& what, const std::function<bool(const WidgetDump&)>& holds)
    {
        const bool held = WaitUntil([&] { return holds(Dump()); }, m_limits.step);
        if (!held)
            ADD_FAILURE() << "never came true: " << what << "\n" << Report();
        return held;
    }

    std::optional<DumpLine> AwaitWidget(const std::string& className, const std::string& text)
    {
        return Await(className + " \"" + text + "\"", [&](const WidgetDump& dump) { return dump.Widget(className, text); });
    }
    // A widget of the class with the text inside the window with that title.
    std::optional<DumpLine> AwaitIn(const std::string& title, const std::string& className, const std::string& text)
    {
        return Await(className + " \"" + text + "\" in " + title,
                     [&](const WidgetDump& dump) { return dump.WidgetIn(title, className, text); });
    }
    // A part ("row", "section", "tab") with the text (a row's path of first-column texts).
    std::optional<DumpLine> AwaitPart(const std::string& kind, const std::string& text)
    {
        return Await(kind + " \"" + text + "\"", [&](const WidgetDump& dump) { return dump.Part(kind, text); });
    }
    std::optional<DumpLine> AwaitFocus()
    {
        return Await("a focused widget", [](const WidgetDump& dump) { return dump.Focused(); });
    }

    void Click(const std::optional<DumpLine>& line) const
    {
        if (line)
            m_display.Click(line->box);
    }
    void DoubleClick(const std::optional<DumpLine>& line) const
    {
        if (line)
            m_display.DoubleClick(line->box.CentreX(), line->box.CentreY());
    }

    // The exit code once the program has ended.
    std::optional<int> AwaitExit()
    {
        const std::optional<int> code = m_program ? m_program->WaitForExit(m_limits.step) : std::nullopt;
        if (!code)
            ADD_FAILURE() << "the program did not end\n" << Report();
        return code;
    }

    // The dump and the program's output, for a failure.
    std::string Report() const
    {
        return "--- widgets\n" + Dump().Text() + "--- program output\n" + ReadFile(m_logFile);
    }

private:
    std::string m_dumpFile;
    std::string m_logFile;
    Limits m_limits;
    XvfbDisplay m_display;
    std::optional<WindowManager> m_manager;
    std::optional<ChildProcess> m_program;  // ended before the manager and the display go
};

} // namespace testsupport
