#include "EditorOnScreen.h"

#include "testsupport/TmuxServer.h"

#include <gtest/gtest.h>

namespace screentest {
namespace {

// A sanitized build under a loaded machine takes its time: every wait allows for it.
constexpr std::chrono::seconds kStartLimit(120);
constexpr std::chrono::seconds kStepLimit(45);
constexpr const char* kMainTitle = "Pellmar Settings";
constexpr const char* kConsoleStart = "Results will appear here.";

} // namespace

EditorOnScreen::EditorOnScreen(const std::filesystem::path& folder, const std::filesystem::path& settingsFile)
    : m_dumpFile((folder / "widgets.txt").string()), m_logFile((folder / "program.log").string()),
      m_display((folder / "xvfb.log").string())
{
    if (m_display.Name().empty()) {
        ADD_FAILURE() << "Xvfb did not start: " << testsupport::ReadFile((folder / "xvfb.log").string());
        return;
    }
    m_program.emplace(std::vector<std::string>{testsupport::BinaryDir() + "tallowin", settingsFile.string()},
                      m_display.ProgramEnvironment(m_dumpFile), m_logFile);
    m_started = testsupport::WaitUntil(
        [this] {
            const WidgetDump dump = WidgetDump::Read(m_dumpFile);
            return dump.Window(kMainTitle) && dump.Part("row", "Settings");
        },
        kStartLimit);
    if (!m_started)
        ADD_FAILURE() << "the main window did not come up\n" << Report();
}

std::optional<DumpLine> EditorOnScreen::Await(const std::string& what,
                                              const std::function<const DumpLine*(const WidgetDump&)>& find)
{
    std::optional<DumpLine> found;
    testsupport::WaitUntil(
        [&] {
            const WidgetDump dump = WidgetDump::Read(m_dumpFile);
            if (const DumpLine* line = find(dump))
                found = *line;
            return found.has_value();
        },
        kStepLimit);
    if (!found)
        ADD_FAILURE() << "never shown: " << what << "\n" << Report();
    return found;
}

bool EditorOnScreen::AwaitState(const std::string& what, const std::function<bool(const WidgetDump&)>& holds)
{
    const bool held = testsupport::WaitUntil([&] { return holds(WidgetDump::Read(m_dumpFile)); }, kStepLimit);
    if (!held)
        ADD_FAILURE() << "never came true: " << what << "\n" << Report();
    return held;
}

std::optional<DumpLine> EditorOnScreen::AwaitWidget(const std::string& className, const std::string& text)
{
    return Await(className + " \"" + text + "\"",
                 [&](const WidgetDump& dump) { return dump.Widget(className, text); });
}

std::optional<DumpLine> EditorOnScreen::AwaitRow(const std::string& path)
{
    return Await("row " + path, [&](const WidgetDump& dump) { return dump.Part("row", path); });
}

std::optional<DumpLine> EditorOnScreen::AwaitTab(const std::string& text)
{
    return Await("tab " + text, [&](const WidgetDump& dump) { return dump.Part("tab", text); });
}

std::optional<DumpLine> EditorOnScreen::AwaitControl(const std::string& caption, const std::string& className)
{
    return Await(className + " beside \"" + caption + "\"", [&](const WidgetDump& dump) -> const DumpLine* {
        const DumpLine* label = dump.Widget("QLabel", caption);
        return label ? dump.RightOf(*label, className) : nullptr;
    });
}

std::optional<DumpLine> EditorOnScreen::AwaitFocus()
{
    return Await("a focused widget", [](const WidgetDump& dump) { return dump.Focused(); });
}

void EditorOnScreen::Click(const std::optional<DumpLine>& line) const
{
    if (line)
        m_display.Click(line->box);
}

void EditorOnScreen::DoubleClick(const std::optional<DumpLine>& line) const
{
    if (line)
        m_display.DoubleClick(line->box.CentreX(), line->box.CentreY());
}

void EditorOnScreen::OpenPage(const std::string& path)
{
    Click(AwaitRow(path));
    const std::string title = path.substr(path.find_last_of('/') + 1);
    AwaitState("the page " + path + " shown", [&](const WidgetDump& dump) {
        const DumpLine* row = dump.Part("row", path);
        return row && row->Has('S') && dump.Widget("QLabel", title);
    });
}

std::string EditorOnScreen::ConsoleText()
{
    const auto output = Await("the console output", [](const WidgetDump& dump) -> const DumpLine* {
        const auto found = dump.All("widget", "QTextEdit", [](const DumpLine& line) {
            return line.text.rfind(kConsoleStart, 0) == 0;
        });
        return found.empty() ? nullptr : found.front();
    });
    return output ? output->text : std::string();
}

std::optional<int> EditorOnScreen::AwaitExit()
{
    if (!m_program)
        return std::nullopt;
    const std::optional<int> code = m_program->WaitForExit(kStepLimit);
    if (!code)
        ADD_FAILURE() << "the program did not end\n" << Report();
    return code;
}

std::string EditorOnScreen::Report() const
{
    return "--- widgets\n" + WidgetDump::Read(m_dumpFile).Text() + "--- program output\n" +
           testsupport::ReadFile(m_logFile);
}

} // namespace screentest
