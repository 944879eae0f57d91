/*
 * Runs the real editor on a display of its own and judges it by what its windows show and by the
 * file it leaves. RunStory ties the parts together: it writes a settings file into a temporary
 * folder, starts the editor on it, lets the story act, waits for the program to exit and then
 * reads the file again. EditorOnScreen adds the editor's own rows, pages and console to
 * ProgramOnScreen by searching widget dumps. The same codec writes the file beforehand and reloads
 * it afterwards.
 */
#include "EditorOnScreen.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include "testsupport/Files.h"

namespace screentest {
namespace {

// A sanitized build on a loaded machine takes its time: every wait allows for it.
constexpr testsupport::ProgramOnScreen::Limits kLimits{std::chrono::seconds(120), std::chrono::seconds(45)};
constexpr const char* kMainTitle = "Pellmar Settings";
constexpr const char* kConsoleStart = "Results will appear here.";

} // namespace

std::filesystem::path WriteSettingsFile(const std::filesystem::path& folder, const std::function<void(SettingsRoot&)>& prepare)
{
    const std::filesystem::path file = folder / "settings.zmk";
    PellmarSettings settings(true);
    SettingsRoot working;
    if (!settings.GetSettings(working))
        return {};
    if (prepare)
        prepare(working);
    // The changed copy has to be put back into the codec object before saving; a failure of either
    // step gives an empty path.
    if (!settings.SetSettings(working) || !settings.Save(KvLib::WindowsPath(AnsiText(file.string()))))
        return {};
    return file;
}

EditorOnScreen::EditorOnScreen(const std::filesystem::path& folder, const std::filesystem::path& settingsFile,
                               bool windowManager)
    : ProgramOnScreen(folder.string(), {testsupport::BinaryDir() + "tallowin", settingsFile.string()}, {}, kLimits,
                      windowManager)
{
    // Waits for the tree's row as well as the window, since a window without its tree is not ready
    // for clicks.
    m_started = AwaitStart([](const WidgetDump& dump) { return dump.Window(kMainTitle) && dump.Part("row", "Settings"); });
}

std::optional<DumpLine> EditorOnScreen::AwaitControl(const std::string& caption, const std::string& className)
{
    return Await(className + " beside \"" + caption + "\"",
                 [&](const WidgetDump& dump) { return dump.Beside(caption, className); });
}

// The row is clicked again while its page does not come: on a loaded machine the tree may still move
// under the pointer between the dump and the click.
void EditorOnScreen::OpenPage(const std::string& path)
{
    // "Settings/Server" gives "Server". Without a slash find_last_of returns npos, and adding 1
    // wraps to 0, so the whole path is the title.
    const std::string title = path.substr(path.find_last_of('/') + 1);
    const auto shown = [&](const WidgetDump& dump) {
        const DumpLine* row = dump.Part("row", path);
        // Both are required: the row must carry its S flag and a label must show the title.
        return row && row->Has('S') && dump.Widget("QLabel", title);
    };
    if (!testsupport::RetryUntil(3, std::chrono::seconds(20), [&] { Click(AwaitRow(path)); },
                                 [&] { return shown(Dump()); }))
        AwaitState("the page " + path + " shown", shown);
}

QImage EditorOnScreen::Screenshot() const
{
    // The tool writes the picture to its standard output; if that holds no valid PNG, fromData
    // returns a null image.
    const std::string png = testsupport::RunToEnd({"import", "-window", "root", "png:-"}, {"DISPLAY=" + X().Name()});
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
}

std::string EditorOnScreen::ConsoleText()
{
    const auto output = Await("the console output", [](const WidgetDump& dump) -> const DumpLine* {
        const auto found = dump.All("widget", "QTextEdit", [](const DumpLine& line) {
            // A prefix test that tells the console from other text edits. It relies on the
            // starting text staying at the top of the output.
            return line.text.rfind(kConsoleStart, 0) == 0;
        });
        return found.empty() ? nullptr : found.front();
    });
    return output ? output->text : std::string();
}

void RunStory(const EditorStory& story)
{
    const std::string folder = testsupport::MakeTempTree("tallowin-screen");
    // The destructor removes the folder on every way out, including the returns hidden in the
    // ASSERT macros. The editor lives in an inner scope, so it is gone before its folder.
    struct Removed {
        std::string path;
        ~Removed() { testsupport::RemoveTempTree(path); }
    } removed{folder};
    const std::filesystem::path file = WriteSettingsFile(folder, story.prepare);
    ASSERT_FALSE(file.empty());
    const std::string before = testsupport::ReadFile(file.string());
    {
        EditorOnScreen editor(folder, file);
        ASSERT_TRUE(editor.Started());
        story.act(editor);
        // The story itself must make the editor close, for nothing here asks it to.
        EXPECT_EQ(editor.AwaitExit(), story.exitCode) << editor.Report();
    }
    if (!story.saved) {
        EXPECT_EQ(testsupport::ReadFile(file.string()), before);
        return;
    }
    // A new object, so that the values checked come from the file and not from memory.
    PellmarSettings reloaded(true);
    ASSERT_TRUE(reloaded.Load(KvLib::WindowsPath(AnsiText(file.string()))));
    story.saved(reloaded.Settings());
}

} // namespace screentest
