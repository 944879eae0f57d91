// The program's start-up: usage, exit codes, -createNew, load, OK that validates and saves, Cancel.
#include "testsupport/editor/ConsoleTyping.h"
#include "testsupport/editor/EditorSession.h"
#include "testsupport/Files.h"

#include "ssh2/tallowin/SettingsEditorMain.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <win/window_relations.h>
#include "ssh2/tallowin/codec/PellmarSettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace {

using editortest::Outcome;
using testsupport::ReadFile;
using editortest::RunEditor;
using testsupport::TempDir;

// The command goes straight to the dialog, as its Cancel button would send it, and SendMessageA
// returns only once it has been handled. As the last step of a run it ends the program with exit
// code 1.
void Cancel(RootWindow& window)
{
    SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0);
}

// Also synchronous, so a step can look at the window right after the call and see whether OK
// closed it or was refused.
void PressOk(RootWindow& window)
{
    SendMessageA(window.m_window, WM_COMMAND, IDOK, 0);
}

// One command line that must lead to the usage box. The text in what becomes the test's name, so
// it has to differ between cases. An argument that is exactly FILE is swapped for a path in the
// test's own folder.
struct UsageCase {
    const char* what;
    std::vector<std::string> arguments;
};

class Usage : public testing::TestWithParam<UsageCase> {};

// Help wins over -createNew: two of the cases pass both a file and -createNew, and still no file
// may appear on disk.
TEST_P(Usage, ShowsTheUsageBoxAndReturns2)
{
    TempDir dir;
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments)
        arguments.push_back(argument == "FILE" ? dir.File("s.zmk") : argument);
    const Outcome outcome = RunEditor(arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].caption, "Pellmar Settings Error");
    EXPECT_EQ(outcome.boxes[0].text, kSettingsEditorUsage);
    // The mask leaves only the icon bits of the box type, so the choice of buttons does not matter
    // here.
    EXPECT_EQ(outcome.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    // The usage box has no owner window, unlike the validation error box at OK, which must have
    // one.
    EXPECT_EQ(outcome.boxes[0].owner, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.File("s.zmk")));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Usage,
    testing::Values(UsageCase{"nothing", {}}, UsageCase{"only switches", {"-createNew", "-noBrowse"}},
                    UsageCase{"dash question mark", {"FILE", "-createNew", "-?"}},
                    UsageCase{"slash help", {"/help", "FILE", "-createNew"}}),
    [](const auto& info) {
        // GoogleTest does not accept spaces in a parameter name, so "dash question mark" becomes
        // "dash_question_mark". The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(StartUp, UsageTextIsTheProgramsOwn)
{
    // The usage cases compare the box with this same constant, so only this test notices a change
    // of wording, tab or line break.
    EXPECT_STREQ(kSettingsEditorUsage,
                 "Use tallowin for Pellmar settings file management.\n\nUsage: tallowin settingsFile.zmk [-createNew] "
                 "[-noBrowse]\n\n  settingsFile.zmk\tPellmar settings file to manage.\n  -createNew\tCreate new settings "
                 "file, or overwrite the existing one.\n  -noBrowse\tDisable browse for file or folder abilities.\n\n");
}

// Without -createNew a missing file is an error, not a new file. The wording is left open: only
// the caption, the icon and a text that is not empty are required.
TEST(StartUp, AFileThatCannotBeLoadedEndsWithItsErrorBox)
{
    TempDir dir;
    const Outcome outcome = RunEditor({dir.File("missing.zmk")});
    EXPECT_EQ(outcome.exitCode, 1);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].caption, "Pellmar Settings Error");
    EXPECT_EQ(outcome.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(outcome.boxes[0].text.empty());
}

// The old bytes are there to show that an existing file is replaced. Exit code 1 is also what a
// failed load gives, so the empty box list is what tells a plain Cancel apart.
TEST(StartUp, CreateNewWritesTheDefaultsThenCancelReturns1AndKeepsThem)
{
    TempDir dir;
    const std::filesystem::path file = dir.File("new.zmk");
    {
        std::ofstream old(file, std::ios::binary);
        old << "old bytes";
    }
    const Outcome outcome = RunEditor({file.string(), "-createNew"}, {Cancel});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.boxes.empty());
    // The expected bytes come from saving a default settings object directly, so the test follows
    // the defaults when they change.
    PellmarSettings defaults(true);
    const std::filesystem::path reference = dir.File("reference.zmk");
    ASSERT_TRUE(defaults.Save(KvLib::WindowsPath(AnsiText(reference.string()))));
    EXPECT_EQ(ReadFile(file), ReadFile(reference));
}

// The first run only creates the file and is cancelled. The second has no -createNew, so it must
// load that file before the edit.
TEST(StartUp, OkSavesTheConsoleEditsAndReturns0)
{
    TempDir dir;
    const std::filesystem::path file = dir.File("edited.zmk");
    ASSERT_EQ(RunEditor({file.string(), "-createNew"}, {Cancel}).exitCode, 1);
    const Outcome outcome = RunEditor({file.string()}, {
                                                           [](RootWindow& window) {
                                                               consoletest::EnterLine(window,
                                                                                           "server.omitVersion true");
                                                               EXPECT_TRUE(window.IsModified());
                                                               EXPECT_TRUE(IsWindowEnabled(window.m_okButton));
                                                           },
                                                           PressOk,
                                                       });
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    // A separate object reads the file back, so the check rests on what reached the disk and not
    // on the window's own state.
    PellmarSettings reloaded(true);
    ASSERT_TRUE(reloaded.Load(KvLib::WindowsPath(AnsiText(file.string()))));
    EXPECT_TRUE(reloaded.Settings().m_server.m_omitVersion);
}

TEST(StartUp, ARelativePathIsLoadedAndSavedAsTheSameAbsoluteFile)
{
    TempDir dir;
    const std::filesystem::path file = dir.File("relative.zmk");
    const auto before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back as soon as the run
    // ends, before the checks and before the temporary folder goes away.
    std::filesystem::current_path(file.parent_path());
    const Outcome created = RunEditor({"relative.zmk", "-createNew"}, {PressOk});
    std::filesystem::current_path(before);
    EXPECT_EQ(created.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// An invalid tree at OK keeps the window open with the validation text; the file is not written, and
// the edits are still there to be mended.
TEST(StartUp, OkWithAnInvalidTreeShowsTheErrorAndKeepsTheWindowOpen)
{
    TempDir dir;
    const std::filesystem::path file = dir.File("invalid.zmk");
    ASSERT_EQ(RunEditor({file.string(), "-createNew"}, {Cancel}).exitCode, 1);
    // Taken after the creating run, so the comparison at the end shows that the refused OK left
    // the file untouched.
    const std::string bytes = ReadFile(file);
    std::size_t boxesAfterOk = 0;
    Outcome outcome;
    outcome = RunEditor({file.string()},
                        {
                            [](RootWindow& window) { consoletest::EnterLine(window, "server.bindings.Clear"); },
                            PressOk,
                            [&](RootWindow& window) {
                                // This step runs after the refused OK: the window must still exist
                                // and its console must still show the typed line behind its
                                // prompt. Cancel is then needed to end the run, which makes four
                                // steps and exit code 1.
                                EXPECT_TRUE(IsWindow(window.m_window));
                                EXPECT_EQ(consoletest::ConsoleText(window).find("> server.bindings.Clear") !=
                                              std::string::npos,
                                          true);
                            },
                            Cancel,
                        });
    // Counted after the whole run, so the single box also means that Cancel added none of its own.
    boxesAfterOk = outcome.boxes.size();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.stepsRun, 4);
    ASSERT_EQ(boxesAfterOk, 1u);
    EXPECT_NE(outcome.boxes[0].text.find("no bindings configured for the server to accept connections"),
              std::string::npos);
    EXPECT_EQ(outcome.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_NE(outcome.boxes[0].owner, nullptr);
    EXPECT_EQ(ReadFile(file), bytes);
}

// When readable is false, the function gets a null pointer in place of the area.
struct WindowRectCase {
    bool readable;
    SIZE area;
    MainWindowRect expected;
};

TEST(StartUp, MainWindowRectangleFromTheWorkArea)
{
    // A window of 800 x 690 is centred: 1024 x 738 gives (1024 - 800) / 2 = 112 and (738 - 690) /
    // 2 = 24. With 801 x 691 the spare pixel halves to 0 in integer division. An area smaller both
    // ways is filled whole, and without an area the result is 800 x 500 at the origin.
    const WindowRectCase cases[] = {
        {true, {1024, 738}, {112, 24, 800, 690}},
        {true, {640, 480}, {0, 0, 640, 480}},
        {true, {801, 691}, {0, 0, 800, 690}},
        {true, {1920, 1080}, {560, 195, 800, 690}},
        {false, {}, {0, 0, 800, 500}},
    };
    for (const WindowRectCase& c : cases) {
        const MainWindowRect rect = MainWindowRectFor(c.readable ? &c.area : nullptr);
        EXPECT_EQ(rect.x, c.expected.x) << c.area.cx << " x " << c.area.cy;
        EXPECT_EQ(rect.y, c.expected.y) << c.area.cx << " x " << c.area.cy;
        EXPECT_EQ(rect.width, c.expected.width) << c.area.cx << " x " << c.area.cy;
        EXPECT_EQ(rect.height, c.expected.height) << c.area.cx << " x " << c.area.cy;
    }
}

} // namespace

namespace {

// OK does nothing while an error balloon is shown; once it is hidden, OK commits and saves.
TEST(MainWindowOk, WaitsForTheBalloonToGo)
{
    TempDir dir;
    const std::filesystem::path file = dir.File("balloon.zmk");
    const Outcome outcome = RunEditor(
        {file.string(), "-createNew"},
        {
            [](RootWindow& window) {
                // TabCtrl_SetCurSel sends no selection-change notice to the parent, so the query
                // page has to be shown by hand.
                TabCtrl_SetCurSel(window.m_tabControl, 1);
                ShowWindow(window.m_queryPage, SW_SHOW);
                EXPECT_TRUE(window.ShowBalloonTip(window.m_consoleInput, u"Value out of range", u"Error"));
                EXPECT_NE(window.m_balloonTip, nullptr);
                PressOk(window);
                EXPECT_TRUE(IsWindow(window.m_window));
            },
            [](RootWindow& window) {
                // The first call hides the balloon and returns true; the second finds none and
                // returns false. Only then can OK go through.
                EXPECT_TRUE(window.HideBalloonTip());
                EXPECT_FALSE(window.HideBalloonTip());
                PressOk(window);
            },
        });
    EXPECT_EQ(outcome.exitCode, 0);
    // Reaching the second step confirms that the first OK did not end the run.
    EXPECT_EQ(outcome.stepsRun, 2);
}

TEST(MainWindowFrame, CornerHitTestAndTabTips)
{
    editortest::WithEditor({[](RootWindow& window) {
        RECT frame{};
        GetWindowRect(window.m_window, &frame);
        const auto hit = [&](LONG x, LONG y) {
            // A dialog procedure returns only whether it handled the message and leaves the real
            // result in DWLP_MSGRESULT. Clearing that slot first keeps an earlier hit from being
            // read as the answer to this one.
            SetWindowLongPtrA(window.m_window, DWLP_MSGRESULT, 0);
            const LRESULT handled = RootWindow::DialogProc(window.m_window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            return handled ? GetWindowLongPtrA(window.m_window, DWLP_MSGRESULT) : 0;
        };
        // The resize corner takes points less than 20 pixels from both the right and the bottom
        // edge: 19 and 19 hit, while 20 on either side misses even when the other is only 5.
        EXPECT_EQ(hit(frame.right - 19, frame.bottom - 19), HTBOTTOMRIGHT);
        EXPECT_EQ(hit(frame.right - 20, frame.bottom - 5), 0);
        EXPECT_EQ(hit(frame.right - 5, frame.bottom - 20), 0);
        for (UINT_PTR tab : {0, 1}) {
            NMTTDISPINFOA info{};
            info.hdr.code = TTN_GETDISPINFOA;
            // The tab's index travels in idFrom, and the handler answers through lpszText.
            info.hdr.idFrom = tab;
            SendMessageA(window.m_window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
            EXPECT_STREQ(info.lpszText, tab == 0 ? "Configuration tab: use Alt + C to switch to this tab"
                                                 : "Query tab: use Alt + Q to switch to this tab");
        }
        // Starting from zero, the 500 x 240 minimum can only have come from handling the message.
        MINMAXINFO limits{};
        SendMessageA(window.m_window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, 500);
        EXPECT_EQ(limits.ptMinTrackSize.y, 240);
    }});
}

} // namespace
