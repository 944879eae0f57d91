// The console on a real terminal: the probe program runs in a tmux session of its own; keys are
// sent, the screen is captured. Skipped when tmux is not installed.
#include "testsupport/KeptOpen.h"
#include "testsupport/TmuxServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::Shell;

std::string ProbePath() { return testsupport::BinaryDir() + "console_probe"; }

class TerminalProbe : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Shell("command -v tmux").empty()) << "tmux is missing (debian-packages.txt installs it)";
        // A server of the test's own: one of the same name that the test before killed may still be
        // ending, and would take the new session with it.
        static int tests = 0;
        m_tmux = std::make_unique<testsupport::TmuxServer>("console_test_" + std::to_string(getpid()) + "_" +
                                                           std::to_string(++tests));
    }
    void TearDown() override
    {
        m_tmux.reset();
    }

    // Runs the probe, then `after` (shell commands without single quotes, each ending in ';').
    void Start(const std::string& mode, const std::string& environment = "", const std::string& after = "")
    {
        m_tmux->NewSession("probe", testsupport::KeptOpenForTheTest("ulimit -c 0; env " + environment + " " + ProbePath() +
                                                                   " " + mode + "; " + after + " true"));
    }
    void Keys(const std::string& keys) { m_tmux->Keys("probe", keys); }
    std::string Screen(bool colours = false) { return m_tmux->Screen("probe", colours ? "-e" : ""); }
    bool CursorShown() { return m_tmux->Display("probe", "#{cursor_flag}") == "1\n"; }

    // The screen once it holds `text` (or after two minutes: a loaded machine starts tmux slowly).
    std::string WaitFor(const std::string& text, bool colours = false)
    {
        return WaitUntil([&](const std::string& screen) { return screen.find(text) != std::string::npos; }, colours);
    }
    // The screen once `text` has gone from it (or after two minutes).
    std::string WaitUntilGone(const std::string& text)
    {
        return WaitUntil([&](const std::string& screen) { return screen.find(text) == std::string::npos; });
    }
    std::string WaitUntil(const std::function<bool(const std::string&)>& done, bool colours = false)
    {
        return testsupport::PollUntil([&] { return Screen(colours); }, done, 2400);
    }

    std::unique_ptr<testsupport::TmuxServer> m_tmux;
};

struct SentKey {
    const char* tmuxKey;
    const char* line;
};

// Each key's key-down record as the probe prints it.
const SentKey kSentKeys[] = {
    {"a", "KEY down vk=41 ch=0061 st=0000"},
    {"Up", "KEY down vk=26 ch=0000 st=0100"},
    {"C-Right", "KEY down vk=27 ch=0000 st=0108"},
    {"Home", "KEY down vk=24 ch=0000 st=0100"},
    {"End", "KEY down vk=23 ch=0000 st=0100"},
    {"IC", "KEY down vk=2d ch=0000 st=0100"},
    {"DC", "KEY down vk=2e ch=0000 st=0100"},
    {"PPage", "KEY down vk=21 ch=0000 st=0100"},
    {"NPage", "KEY down vk=22 ch=0000 st=0100"},
    {"F1", "KEY down vk=70 ch=0000 st=0000"},
    {"F12", "KEY down vk=7b ch=0000 st=0000"},
    {"BTab", "KEY down vk=09 ch=0009 st=0010"},
    {"M-x", "KEY down vk=58 ch=0078 st=0002"},
    {"Escape", "KEY down vk=1b ch=001b st=0000"},
    {"é", "KEY down vk=00 ch=00e9 st=0000"},
};

TEST_F(TerminalProbe, KeysResizeAndCtrlC)
{
    Start("keys");
    ASSERT_NE(WaitFor("READY").find("READY"), std::string::npos);
    for (const SentKey& key : kSentKeys) {
        Keys(std::string("'") + key.tmuxKey + "'");
        EXPECT_NE(WaitFor(key.line).find(key.line), std::string::npos) << key.tmuxKey;
    }
    m_tmux->Resize("probe", 100, 30);
    EXPECT_NE(WaitFor("SIZE 100x300").find("SIZE 100x300"), std::string::npos);
    Keys("C-c");
    EXPECT_NE(WaitFor("CTRL 0 other-thread").find("CTRL 0 other-thread"), std::string::npos);
    Keys("q");
    EXPECT_NE(WaitFor("ch=0071").find("ch=0071"), std::string::npos);
}

TEST_F(TerminalProbe, FilledScrolledWindowedBufferFullScreen)
{
    Start("screen", "SUITE_CONSOLE_RENDERER=full");
    // The glyphs written at row 100 show only once the window stands at row 100: while the rows are
    // written, the window that follows them shows "row 123" too.
    const std::string screen = WaitFor("ESC\u2022");
    std::istringstream lines(screen);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // The window starts at row 100, which the scroll filled with row 101; the control characters
    // written at column 40 are glyphs, so no colour change or bell leaks through.
    EXPECT_EQ(first.substr(0, 7), "row 101");
    EXPECT_EQ(first.substr(40), "\u2190[31mESC\u2022");
    EXPECT_EQ(second.substr(0, 7), "row 102");
    EXPECT_NE(screen.find("row 123"), std::string::npos);
    EXPECT_EQ(screen.find("row 124"), std::string::npos);
    const std::string coloured = Screen(true);
    EXPECT_NE(coloured.find("\x1b[91m"), std::string::npos) << coloured.substr(0, 200); // odd rows: bright red
    EXPECT_NE(coloured.find("\x1b[32m"), std::string::npos);                          // even rows: green on blue
    EXPECT_NE(coloured.find("\x1b[44m"), std::string::npos);
    const std::string title = testsupport::PollFor([this] { return m_tmux->Display("probe", "#{pane_title}"); },
                                                   "injected", 2400);
    EXPECT_EQ(title, "probe]2;injected title\n");
    Keys("x");
    EXPECT_EQ(WaitUntilGone("row 101").find("row 101"), std::string::npos); // the alternate screen is left at exit
}

bool HasLine(const std::string& screen, const std::string& line)
{
    std::istringstream lines(screen);
    for (std::string each; std::getline(lines, each);)
        if (each == line)
            return true;
    return false;
}

struct CrashCase {
    const char* name;
    const char* signal;
    const char* renderer;
    bool screenLeft; // the probe's own screen is gone (full screen) or stays in the scroll-back (inline)
};

const CrashCase kCrashCases[] = {
    {"abort_full_screen", "abort", "full", true},
    {"fault_full_screen", "segv", "full", true},
    {"fault_inline", "segv", "inline", false},
};

class TerminalCrash : public TerminalProbe {
protected:
    // After the probe, the shell counts the lines of raw modes left behind: 0 when they were put back.
    void StartCrash(const std::string& signal, const std::string& renderer)
    {
        // The sanitizer's own fault reports would end the process before the console sees the signal.
        Start("crash " + signal, "ASAN_OPTIONS=handle_segv=0:handle_abort=0 SUITE_CONSOLE_RENDERER=" + renderer,
              "stty -a | grep -c -w -e -icanon -e -echo; echo AFTER;");
    }
};

class TerminalCrashCase : public TerminalCrash, public testing::WithParamInterface<CrashCase> {};

TEST_P(TerminalCrashCase, GivesTheTerminalBackBeforeDying)
{
    const CrashCase& c = GetParam();
    StartCrash(c.signal, c.renderer);
    ASSERT_NE(WaitFor("CRASHING").find("CRASHING"), std::string::npos);
    EXPECT_FALSE(CursorShown());
    Keys("x");
    const std::string screen = WaitFor("AFTER");
    ASSERT_NE(screen.find("AFTER"), std::string::npos) << screen;
    EXPECT_TRUE(HasLine(screen, "0")) << screen;
    EXPECT_EQ(screen.find("CRASHING") == std::string::npos, c.screenLeft) << screen;
    EXPECT_TRUE(CursorShown());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalCrashCase, testing::ValuesIn(kCrashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalCrash, TranslatedFaultLeavesTheTerminalToTheProgram)
{
    StartCrash("translated", "full");
    ASSERT_NE(WaitFor("CRASHING").find("CRASHING"), std::string::npos);
    Keys("x");
    const std::string screen = WaitFor("TRANSLATED");
    EXPECT_NE(screen.find("CRASHING TRANSLATED"), std::string::npos) << screen;
    EXPECT_FALSE(CursorShown());
    Keys("x");
    EXPECT_TRUE(HasLine(WaitFor("AFTER"), "0"));
}

TEST_F(TerminalProbe, InlineOutputFlowsIntoTheScrollBack)
{
    Start("lines", "SUITE_CONSOLE_RENDERER=inline");
    ASSERT_NE(WaitFor("END").find("END"), std::string::npos);
    // The whole output, scroll-back included, line for line: the full row did not break into two.
    std::string expected = std::string(80, 'a') + "\nnext\n";
    for (int line = 0; line < 40; ++line)
        expected += "line " + std::to_string(line) + "\n";
    expected += "END\n";
    const std::string history = m_tmux->Screen("probe", "-S -100");
    EXPECT_NE(history.find(expected), std::string::npos) << history;
}

TEST_F(TerminalProbe, ActiveScreenBufferIsTheOneShown)
{
    Start("alternate", "SUITE_CONSOLE_RENDERER=full");
    ASSERT_NE(WaitFor("MAIN").find("MAIN"), std::string::npos);
    Keys("x");
    std::string screen = WaitFor("ALTERNATE");
    EXPECT_NE(screen.find("ALTERNATE"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("MAIN"), std::string::npos) << screen;
    Keys("x");
    screen = WaitFor("MAIN AGAIN");
    EXPECT_NE(screen.find("MAIN AGAIN"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("ALTERNATE"), std::string::npos) << screen;
}

TEST_F(TerminalProbe, MessageBoxOverTheScreenWaitsForEnter)
{
    const std::string noiseMark = testing::TempDir() + "console_probe_noise_" + std::to_string(getpid());
    std::remove(noiseMark.c_str());
    Start("box", "SUITE_CONSOLE_RENDERER=full PROBE_NOISE_MARK=" + noiseMark, "echo PROBE ENDED;");
    std::string screen = WaitFor("\u2518"); // the box's last cell
    // Framed over the screen, which shows around it; the escape removed from the text.
    EXPECT_NE(screen.find("\u2502 Probe Caption \u2502"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\u2502 some [31mtext \u2502"), std::string::npos) << screen;
    EXPECT_TRUE(screen.rfind("SCREEN", 0) == 0) << screen;
    bool noiseWritten = false;
    for (int i = 0; i < 12000 && !noiseWritten; ++i) {
        noiseWritten = std::ifstream(noiseMark).good();
        if (!noiseWritten)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(noiseWritten);
    std::remove(noiseMark.c_str());
    screen = Screen();
    EXPECT_EQ(screen.find("NOISE"), std::string::npos) << screen; // written meanwhile, drawn after the box
    // "x" does not answer: Enter does, and the probe reads "y" as the next key. The box has gone and
    // what it covered is back.
    Keys("x");
    Keys("Enter");
    Keys("y");
    screen = WaitFor("NEXT");
    EXPECT_NE(screen.find("SCREEN NOISE"), std::string::npos) << screen;
    EXPECT_NE(screen.find("BOX 1 NEXT ch=0079"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Probe Caption"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\u2502"), std::string::npos) << screen;
    // The terminal's own screen never showed the box.
    Keys("z");
    screen = WaitFor("PROBE ENDED");
    EXPECT_EQ(screen.find("Probe Caption"), std::string::npos) << screen;
}

TEST_F(TerminalProbe, ChildProcessGetsTheTerminalInItsOwnModes)
{
    Start("child", "SUITE_CONSOLE_RENDERER=full");
    ASSERT_NE(WaitFor("PARENT").find("PARENT"), std::string::npos);
    Keys("x");
    // Taken back: the probe's screen again, drawn whole, and keys reach the probe.
    std::string screen = WaitFor("BACK 0");
    EXPECT_NE(screen.find("PARENT"), std::string::npos) << screen;
    EXPECT_NE(screen.find("BACK 0"), std::string::npos) << screen;
    EXPECT_FALSE(HasLine(screen, "icanon")) << screen;
    Keys("x");
    // The child printed on the terminal's main screen, in the modes the terminal had before the probe.
    screen = WaitFor("icanon");
    EXPECT_TRUE(HasLine(screen, "icanon")) << screen;
    EXPECT_TRUE(HasLine(screen, "echo")) << screen;
    EXPECT_FALSE(HasLine(screen, "-icanon")) << screen;
}

const char kProbeBytes[] = "line one\r\nline two\n\x1b[31m\x00\xff end";

TEST(ConsoleRedirected, FileAndPipeGetTheBytesUnchanged)
{
    const std::string file = testing::TempDir() + "console_probe_bytes_" + std::to_string(getpid()); // the run's own
    std::system((ProbePath() + " bytes > " + file + " < /dev/null").c_str());
    std::ifstream stream(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "1\n" + std::string(kProbeBytes, sizeof kProbeBytes - 1));
    std::remove(file.c_str());
    EXPECT_EQ(Shell(ProbePath() + " bytes < /dev/null | cat"), "3\n" + std::string(kProbeBytes, sizeof kProbeBytes - 1));
}

} // namespace
