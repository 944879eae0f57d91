// Two tallowin processes started together on one settings file with -createNew, which saves before
// the main window opens: both saves succeed and the file is one whole save, never a cut-off file or
// a missing one, with no temporary file left beside it. Raced many times, on a missing file and on
// an existing one in turn.
#include "testsupport/editor/EditorSession.h"
#include "testsupport/Files.h"
#include "testsupport/Processes.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "testsupport/WidgetDump.h"
#include "testsupport/XDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

// The program on the offscreen platform, its widgets dumped: once the dump shows a window, the
// start-up save is over.
class OffscreenEditor {
public:
    OffscreenEditor(const std::filesystem::path& settingsFile, const std::filesystem::path& folder, const char* name)
        : m_dump((folder / (std::string(name) + ".widgets")).string()),
          m_program({testsupport::BinaryDir() + "tallowin", settingsFile.string(), "-createNew"},
                     {"QT_QPA_PLATFORM=offscreen", "QT_PLUGIN_PATH=" TESTSUPPORT_QT_PLUGIN_DIR,
                      "QT_QPA_GENERIC_PLUGINS=widgetdump", "TESTSUPPORT_WIDGET_DUMP=" + m_dump,
                      "LSAN_OPTIONS=suppressions=" TESTSUPPORT_WINDOW_SYSTEM_SUPPRESSIONS, "QT_ACCESSIBILITY=0"},
                     (folder / (std::string(name) + ".log")).string())
    {
    }
    // Whether a window came up (or the program ended) within the limit.
    bool AwaitWindow(std::chrono::milliseconds limit)
    {
        return testsupport::WaitUntil([&] { return !ReadFile(m_dump).empty() || !m_program.Running(); }, limit);
    }
    std::string Windows() const { return ReadFile(m_dump); }

private:
    std::string m_dump;
    testsupport::ChildProcess m_program;
};

TEST(SaveRace, TwoProcessesSavingOneFileLeaveOneWholeFile)
{
    TempDir dir;
    const std::filesystem::path reference = dir.File("reference.zmk");
    PellmarSettings defaults(true);
    ASSERT_TRUE(defaults.Save(KvLib::WindowsPath(AnsiText(reference.string()))));
    const std::string saved = ReadFile(reference);
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds && !testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir race;
        const std::filesystem::path file = race.File("raced.zmk");
        if (round % 2 == 1)
            std::ofstream(file, std::ios::binary) << "old bytes";
        {
            OffscreenEditor one(file, dir.File(""), ("one" + std::to_string(round)).c_str());
            OffscreenEditor two(file, dir.File(""), ("two" + std::to_string(round)).c_str());
            for (OffscreenEditor* editor : {&one, &two}) {
                ASSERT_TRUE(editor->AwaitWindow(std::chrono::seconds(120)));
                EXPECT_EQ(editor->Windows().find("Pellmar Settings Error"), std::string::npos) << editor->Windows();
            }
        } // both are killed in their windows
        EXPECT_EQ(ReadFile(file).size(), saved.size());
        EXPECT_TRUE(ReadFile(file) == saved);
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            ++entries;
        EXPECT_EQ(entries, 1u) << "a temporary file was left";
    }
}

} // namespace
