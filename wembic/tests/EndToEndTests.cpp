// wembic end to end: the test peer (tests/peer/wembic_peer.py) starts the program in a tmux session
// of its own and bridges a pseudo-terminal running bash, vi, less or top to the link; the tests type
// keys, resize the terminal and read the screen.
#include <windows.h>

#include "testsupport/KeptOpen.h"
#include "testsupport/TmuxServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::Shell;

// One tmux server per test, with 80 x 24 sessions.
class Tmux {
public:
    explicit Tmux(const std::string& id) : m_server("wembic_test_" + id) {}

    void Run(const std::string& command, const std::string& session = "w", COORD pane = {80, 24})
    {
        m_server.NewSession(session, testsupport::KeptOpenForTheTest(command), pane.X, pane.Y);
    }
    void Keys(const std::string& keys, const std::string& session = "w") { m_server.Keys(session, keys); }
    std::string Screen(const std::string& session = "w", const char* options = "") { return m_server.Screen(session, options); }
    void Resize(int columns, int rows) { m_server.Resize("w", columns, rows); }
    std::string Cursor() { return m_server.Display("w", "#{cursor_x},#{cursor_y}"); }

private:
    testsupport::TmuxServer m_server;
};

std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Reads of a wait: two minutes and more, for a sanitized build on a loaded machine.
constexpr int kWaitReads = 2400;

// Polls `read` until its text holds `wanted` (or the reads are spent); the last text.
template <class Read>
std::string WaitFor(Read read, const std::string& wanted)
{
    return testsupport::PollFor(read, wanted, kWaitReads);
}

class WembicUnderTmux : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Shell("command -v tmux").empty()) << "tmux is not installed";
        ASSERT_FALSE(Shell("command -v python3").empty()) << "python3 is not installed";
        static int tests = 0; // short names: tmux's socket path is bounded, and vim shows the file's
        const std::string id = std::to_string(getpid()) + "_" + std::to_string(++tests);
        m_files = testing::TempDir() + "wembic_" + id;
        m_tmux = std::make_unique<Tmux>(id);
    }
    void TearDown() override
    {
        m_tmux.reset();
        for (const char* suffix : {".rec", ".err", ".txt", ".sh"})
            std::remove((m_files + suffix).c_str());
    }

    // Starts the peer with `command` as the child of its pseudo-terminal, wembic's standard error going to
    // `errors` (by default the file Errors() reads); then the shell runs `after`. wembic is asked for
    // an 80 x 24 window in a buffer of m_bufferRows, in a pane of m_pane.
    void Start(const std::string& command, const std::string& after = "true", const std::string& errors = "")
    {
        m_tmux->Run(std::string("python3 ") + WEMBIC_PEER + " " + m_files + ".rec " + WEMBIC_PROGRAM + " " + WEMBIC_XTERM +
                        " 80 24 " + std::to_string(m_bufferRows) + " " + (errors.empty() ? m_files + ".err" : errors) +
                        " -- " + command + "; " + after,
                    "w", m_pane);
    }
    void StartBash()
    {
        Start("env PS1=% bash --norc --noprofile");
        ASSERT_TRUE(Shown("%")) << Screen() << Errors();
    }
    bool Shown(const std::string& text) { return WaitFor([this] { return Screen(); }, text).find(text) != std::string::npos; }
    bool Recorded(const std::string& line) { return WaitFor([this] { return Record(); }, line).find(line) != std::string::npos; }
    std::string Screen() { return m_tmux->Screen(); }
    std::string Record() { return ReadFile(m_files + ".rec"); }
    std::string Errors() { return ReadFile(m_files + ".err"); }
    void Type(const std::string& line) { m_tmux->Keys("-l '" + line + "'"); m_tmux->Keys("Enter"); }

    std::string m_files;
    std::unique_ptr<Tmux> m_tmux;
    int m_bufferRows = 200;
    COORD m_pane{80, 24};
};

TEST_F(WembicUnderTmux, BashRunsAndItsReportsAreAnswered)
{
    StartBash();
    Type("echo hello $((6*7))");
    EXPECT_TRUE(Shown("hello 42")) << Screen();
    // The cursor position and the primary attributes, read back by the shell.
    Type("printf \"\\e[5;7H\\e[6n\"; IFS= read -rsd R p; printf \"\\e[c\"; IFS= read -rsd c a; clear; echo \"at ${p#*[} is ${a#*[}\"");
    EXPECT_TRUE(Shown("at 5;7 is ?1;2")) << Screen();
    // "red plain" only in the output: the typed line holds the escapes between the words.
    Type("printf \"\\e[1;31mred\\e[0m plain\\n\"");
    ASSERT_TRUE(Shown("red plain")) << Screen();
    const std::string coloured = m_tmux->Screen("w", "-e");
    EXPECT_NE(coloured.find("\x1b[91mred"), std::string::npos) << coloured;
    Type("exit");
    EXPECT_TRUE(Recorded("{\"kind\": \"exit\", \"code\": 0}")) << Record() << Errors();
    EXPECT_EQ(Errors(), "");
}

TEST_F(WembicUnderTmux, ViUsesTheAlternateScreenAndGivesTheMainScreenBack)
{
    std::ofstream(m_files + ".txt") << "first\nsecond\n";
    StartBash();
    Type("echo before; vi " + m_files + ".txt");
    ASSERT_TRUE(Shown("second")) << Screen();
    EXPECT_EQ(Screen().find("before"), std::string::npos);
    m_tmux->Keys("G o third Escape :wq Enter");
    ASSERT_TRUE(Shown("before")) << Screen();
    EXPECT_EQ(Screen().find("second"), std::string::npos) << Screen();
    EXPECT_EQ(ReadFile(m_files + ".txt"), "first\nsecond\nthird\n");
}

TEST_F(WembicUnderTmux, LessPagesThroughAFile)
{
    StartBash();
    Type("seq 1 200 | less");
    ASSERT_TRUE(Shown("\n23\n:")) << Screen();
    m_tmux->Keys("Space");
    EXPECT_TRUE(Shown("\n46\n:")) << Screen();
    m_tmux->Keys("k");
    EXPECT_TRUE(Shown("\n45\n:")) << Screen();
    m_tmux->Keys("q");
    EXPECT_TRUE(Shown("%seq 1 200 | less\n%")) << Screen();
}

TEST_F(WembicUnderTmux, TopRunsAndAResizeReachesTheChild)
{
    StartBash();
    Type("top -d 1");
    ASSERT_TRUE(Shown("Tasks:")) << Screen();
    m_tmux->Resize(100, 30);
    EXPECT_TRUE(Recorded("{\"kind\": \"window-change\", \"cols\": 100, \"rows\": 30}")) << Record();
    // Keys go to top only once it has drawn its screen again after the change (its clock on the first
    // line has moved on), and the next line only once bash has its prompt back.
    const auto firstLine = [this] {
        const std::string screen = Screen();
        return screen.substr(0, screen.find('\n'));
    };
    const std::string drawn = firstLine();
    const std::string redrawn = testsupport::PollUntil(
        firstLine, [&](const std::string& line) { return line.rfind("top - ", 0) == 0 && line != drawn; }, kWaitReads);
    ASSERT_NE(redrawn, drawn) << Screen();
    m_tmux->Keys("q");
    // top leaves its last screen standing: bash's prompt comes below it, as the screen's last line.
    const auto atPrompt = [](const std::string& screen) {
        const size_t end = screen.find_last_not_of('\n');
        return end != std::string::npos && screen[end] == '%' && (end == 0 || screen[end - 1] == '\n');
    };
    ASSERT_TRUE(atPrompt(testsupport::PollUntil([this] { return Screen(); }, atPrompt, kWaitReads))) << Screen();
    Type("stty size");
    EXPECT_TRUE(Shown("30 100")) << Screen();
}

TEST_F(WembicUnderTmux, ShiftPageUpShowsTheScrollBack)
{
    StartBash();
    Type("seq 1 100");
    ASSERT_TRUE(Shown("100\n%")) << Screen();
    m_tmux->Keys("S-PPage");
    EXPECT_TRUE(Shown("65\n66\n")) << Screen();
    EXPECT_EQ(Screen().rfind("65\n", 0), 0u) << Screen();
}

// The same script in a plain pane and inside wembic gives the same screen text.
TEST_F(WembicUnderTmux, SameScreenAsAPlainPane)
{
    std::ofstream(m_files + ".sh") << R"(printf '\e[2J\e[H'
for i in $(seq 1 30); do printf 'line %s\n' $i; done
printf '\e[3;10r\e[10;1H'; printf 'scrolled %s\n' 1 2 3
printf '\e[r\e[5;5H\e[1;32mgreen\e[0m\e[5;3H\e[2@\e[6;1H\e[2K\e[7;4H\e[3P'
printf '\e[12;1H\e[2L\e[20;1H\e[1M\e[15;50Htab\there\e[16;3H\e[1;7minverse\e[0m'
printf '\e[22;1H\e[?7lthis line is longer than the screen is wide so it stops at the end of the line!\e[?7h'
printf '\e[23;1Hwrap: %s' $(seq 1 30)
printf '\e[24;1HDONE'
exec tail -f /dev/null --pid=)" << getpid() << "\n";
    Start("bash " + m_files + ".sh");
    m_tmux->Run("bash " + m_files + ".sh", "plain");
    ASSERT_TRUE(Shown("DONE")) << Screen() << Errors();
    const std::string plain = WaitFor([this] { return m_tmux->Screen("plain"); }, "DONE");
    EXPECT_EQ(Screen(), plain);
}

// Wide characters as a plain pane shows them: two columns each, wrapped before the last column when
// they do not fit there, a half overwritten taking the other with it, cells inserted, deleted and
// erased around them. (The pane keeps a wide character whole where its left half is overwritten at
// column 0 or its right half erased; the emulator, as xterm, does not: the emulator's tests.)
TEST_F(WembicUnderTmux, SameScreenAsAPlainPaneWithWideText)
{
    std::ofstream(m_files + ".sh") << R"(printf '\e[2J\e[H'
printf 'A日本語テキストB end\n'
printf 'abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0'; printf '日本\n'
printf '日本語\e[3;4Hx\e[3;6Hy\n'
printf '\e[5;1H日本語テキスト\e[5;3H\e[2@\e[5;9H\e[2P\n'
printf '\e[7;1H日本語テキスト\e[7;3H\e[2X\n'
printf '\e[8;78H日本語\n'
printf '\e[10;1H─│┌┐ ü é ñ 日本\e[1;32m語\e[0m\n'
printf '\e[12;1HDONE'
exec tail -f /dev/null --pid=)" << getpid() << "\n";
    Start("bash " + m_files + ".sh");
    m_tmux->Run("bash " + m_files + ".sh", "plain");
    ASSERT_TRUE(Shown("DONE")) << Screen() << Errors();
    const std::string plain = WaitFor([this] { return m_tmux->Screen("plain"); }, "DONE");
    EXPECT_NE(plain.find("A日本語テキストB end\n"), std::string::npos) << plain;
    EXPECT_EQ(Screen(), plain);
}

// bash counts a wide character as two columns, and the screen agrees: text after it, the cursor,
// and a line edited in the middle and wrapped at the right margin.
TEST_F(WembicUnderTmux, WideTextAtTheShellPrompt)
{
    Start("env PS1=% LC_ALL=C.UTF-8 bash --norc --noprofile");
    ASSERT_TRUE(Shown("%")) << Screen() << Errors();
    Type("echo \"A日本語テキストB end\"");
    EXPECT_TRUE(Shown("\nA日本語テキストB end\n%")) << Screen();
    m_tmux->Keys("-l '日本'"); // pasted
    EXPECT_TRUE(Shown("\n%日本\n")) << Screen();
    EXPECT_EQ(WaitFor([this] { return m_tmux->Cursor(); }, "5,2\n"), "5,2\n");
    m_tmux->Keys("C-u");
    m_tmux->Keys("-l 'echo 日本語'");
    m_tmux->Keys("Left Left");
    m_tmux->Keys("-l X");
    EXPECT_TRUE(Shown("%echo 日X本語\n")) << Screen();
    EXPECT_EQ(WaitFor([this] { return m_tmux->Cursor(); }, "9,2\n"), "9,2\n");
    m_tmux->Keys("Enter");
    EXPECT_TRUE(Shown("\n日X本語\n%")) << Screen();
    // 37 wide characters fill the row after "%echo " to its end, the next three go on the next row.
    Type("echo " + Repeated("日", 40));
    EXPECT_TRUE(Shown("\n" + Repeated("日", 40) + "\n%")) << Screen();
    EXPECT_NE(Screen().find("%echo " + Repeated("日", 37) + "\n" + Repeated("日", 3) + "\n"), std::string::npos) << Screen();
    Type("exit");
    EXPECT_TRUE(Recorded("{\"kind\": \"exit\", \"code\": 0}")) << Record() << Errors();
}

// The help box comes over the screen and, once closed, leaves it as it was; the terminal's own screen
// never shows it, though standard error is the terminal too.
TEST_F(WembicUnderTmux, HelpBoxLeavesTheScreenAsItWas)
{
    Start("env PS1=% bash --norc --noprofile", "echo PEER ENDED", "/dev/tty");
    ASSERT_TRUE(Shown("%")) << Screen();
    Type("seq 1 30");
    ASSERT_TRUE(Shown("30\n%")) << Screen();
    const std::string before = Screen();
    m_tmux->Keys("C-M-F1");
    const std::string box = WaitFor([this] { return Screen(); }, "\u2518"); // the box's last cell
    EXPECT_NE(box.find("\u2502 wembic Help"), std::string::npos) << box;
    EXPECT_NE(box.find("\u2502 Ctrl+Alt+F12 - scroll backward"), std::string::npos) << box;
    EXPECT_EQ(box.substr(0, box.find('\n')), "8") << "the screen shows around the box\n" << box;
    m_tmux->Keys("Enter");
    const std::string after =
        testsupport::PollUntil([this] { return Screen(); }, [&](const std::string& screen) { return screen == before; }, 600);
    EXPECT_EQ(after, before);
    Type("exit");
    const std::string ended = WaitFor([this] { return Screen(); }, "PEER ENDED");
    EXPECT_EQ(ended.find("wembic Help"), std::string::npos) << ended;
    EXPECT_EQ(ended.find("Ctrl+Alt"), std::string::npos) << ended;
}

TEST_F(WembicUnderTmux, UnreachablePortEndsWithTheConnectionError)
{
    const std::string result = m_files + ".rec";
    m_tmux->Run(std::string(WEMBIC_PROGRAM) + " 70000 " + WEMBIC_XTERM + " T 80 200 80 24 2>" + m_files +
                ".err; echo EXIT $? >" + result + "; echo PROGRAM ENDED");
    // The box on the terminal, its text also in the standard error file.
    const std::string box = WaitFor([this] { return Screen(); }, "\u2518"); // the box's last cell
    EXPECT_NE(box.find("\u2502 Lantry Error"), std::string::npos) << box;
    EXPECT_NE(box.find("\u2502 Connection attempt failed."), std::string::npos) << box;
    // The whole message: the line of the reason ends it.
    const std::string errors = testsupport::PollUntil(
        [this] { return Errors(); },
        [](const std::string& text) { return text.find("Reason: ") != std::string::npos && text.back() == '\n'; },
        kWaitReads);
    EXPECT_EQ(errors.rfind("Lantry Error\nConnection attempt failed.\nReason: ", 0), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n');
    m_tmux->Keys("Enter");
    EXPECT_EQ(WaitFor([&] { return ReadFile(result); }, "EXIT"), "EXIT 254\n");
    const std::string ended = WaitFor([this] { return Screen(); }, "PROGRAM ENDED");
    EXPECT_EQ(ended.find("Lantry Error"), std::string::npos) << ended;
}

std::string SizeRecord(COORD size)
{
    return "{\"kind\": \"window-change\", \"cols\": " + std::to_string(size.X) + ", \"rows\": " + std::to_string(size.Y) + "}";
}

// What the pane shows, row by row, when `lines` are on top and the rest of its rows is blank.
std::string PaneWith(const std::string& lines, int rows)
{
    std::string pane = lines;
    for (int row = int(std::count(lines.begin(), lines.end(), '\n')); row < rows; ++row)
        pane += '\n';
    return pane;
}

// A full-screen program on the alternate screen, as a person reads it on a pane of `size`.
struct FullScreenProgram {
    const char* name;
    std::string command; // after "clear; echo AAA; echo BBB; "
    std::string quit;    // tmux keys
    std::string (*screen)(COORD size);
};

// less on the numbers 1 to 300: as many as fit above its prompt.
std::string LessScreen(COORD size)
{
    std::string lines;
    for (int n = 1; n < size.Y; ++n)
        lines += std::to_string(n) + "\n";
    return lines + ":\n";
}

// vim (no settings read) on lines "line 1" to "line 300": as many as fit above its command line,
// which is blank or still shows the file's name.
std::string VimScreen(COORD size)
{
    std::string lines;
    for (int n = 1; n < size.Y; ++n)
        lines += "line " + std::to_string(n) + "\n";
    return lines;
}

const FullScreenProgram kLess{"less", "seq 1 300 | less", "q", LessScreen};
const FullScreenProgram kVim{"vim", "vim -u NONE -n -i NONE FILE", ": q Enter", VimScreen};

struct ResizeCase {
    const char* name;
    const FullScreenProgram* program;
    int bufferRows;              // of the buffer asked for behind the 80 x 24 window
    COORD pane;                  // when wembic starts
    std::vector<COORD> atPrompt; // resizes before the program starts
    std::vector<COORD> sizes;    // resizes while it runs
    bool quick;                  // one after another, without waiting for the screen
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

const ResizeCase kResizeCases[] = {
    {"less_both_directions_smaller", &kLess, 500, {80, 24}, {}, {{79, 23}, {70, 20}, {60, 15}}, false},
    {"vim_both_directions_smaller", &kVim, 500, {80, 24}, {}, {{79, 23}, {70, 20}, {60, 15}}, false},
    {"less_grows_and_shrinks", &kLess, 500, {80, 24}, {}, {{100, 30}, {80, 20}, {120, 40}, {80, 24}}, false},
    {"less_one_direction_at_a_time", &kLess, 500, {80, 24}, {}, {{80, 20}, {60, 20}, {60, 30}, {80, 30}}, false},
    {"vim_quick_succession", &kVim, 500, {80, 24},
     {}, {{79, 23}, {70, 20}, {60, 15}, {90, 35}, {50, 10}, {120, 40}, {81, 25}, {79, 22}}, true},
    {"less_without_a_resize", &kLess, 500, {80, 24}, {}, {}, false},
    {"vim_buffer_of_the_window_after_losing_rows", &kVim, 24, {80, 24}, {{80, 20}}, {}, false},
    {"vim_buffer_of_the_window_after_growing_back", &kVim, 24, {80, 24}, {{80, 30}, {80, 24}}, {{70, 20}}, false},
    {"less_started_in_a_smaller_pane", &kLess, 500, {60, 15}, {}, {{80, 24}}, false},
};

class WembicResized : public WembicUnderTmux, public testing::WithParamInterface<ResizeCase> {
protected:
    // Resizes the pane; unless `quick`, waits until wembic has told the peer and `shown` holds.
    void Resize(COORD size, bool quick, const std::function<bool(const std::string&)>& shown)
    {
        m_tmux->Resize(size.X, size.Y);
        if (quick)
            return;
        EXPECT_TRUE(Recorded(SizeRecord(size))) << Record() << Errors();
        const std::string screen = testsupport::PollUntil([this] { return Screen(); }, shown, kWaitReads);
        EXPECT_TRUE(shown(screen)) << size.X << "x" << size.Y << "\n" << screen;
    }
};

// After each resize the program fills the pane at its new size, and once it ends the main screen
// shows what it showed before, at the final size, which the shell has been told.
TEST_P(WembicResized, TheProgramFollowsAndTheMainScreenComesBack)
{
    const ResizeCase& c = GetParam();
    m_bufferRows = c.bufferRows;
    m_pane = c.pane;
    std::ofstream file(m_files + ".txt");
    for (int n = 1; n <= 300; ++n)
        file << "line " << n << "\n";
    file.close();
    StartBash();
    COORD size = c.pane;
    const auto pane = [&](const std::string& lines) {
        return [&size, lines](const std::string& screen) { return screen == PaneWith(lines, size.Y); };
    };
    for (const COORD next : c.atPrompt) {
        size = next;
        Resize(next, false, [](const std::string& screen) { return screen.find('%') != std::string::npos; });
    }
    std::string command = c.program->command;
    if (const size_t at = command.find("FILE"); at != std::string::npos)
        command.replace(at, 4, m_files + ".txt");
    Type("clear; echo AAA; echo BBB; " + command);
    const auto programShown = [&](const std::string& screen) { return screen.rfind(c.program->screen(size), 0) == 0; };
    ASSERT_TRUE(programShown(testsupport::PollUntil([this] { return Screen(); }, programShown, kWaitReads))) << Screen();
    for (const COORD next : c.sizes) {
        size = next;
        Resize(next, c.quick, programShown);
    }
    if (c.quick) {
        EXPECT_TRUE(Recorded(SizeRecord(size))) << Record();
        const std::string screen = testsupport::PollUntil([this] { return Screen(); }, programShown, kWaitReads);
        EXPECT_TRUE(programShown(screen)) << screen;
    }
    m_tmux->Keys(c.program->quit);
    const std::string back = testsupport::PollUntil([this] { return Screen(); }, pane("AAA\nBBB\n%\n"), kWaitReads);
    EXPECT_EQ(back, PaneWith("AAA\nBBB\n%\n", size.Y));
    Type("stty size");
    EXPECT_TRUE(Shown(std::to_string(size.Y) + " " + std::to_string(size.X) + "\n%")) << Screen();
    EXPECT_EQ(Record().find("\"exit\""), std::string::npos) << Record();
    EXPECT_EQ(Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WembicResized, testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each way in to the alternate screen shows it alone, and each way out shows the main screen again.
TEST_F(WembicUnderTmux, AlternateScreenStandsApartFromTheMainScreen)
{
    m_bufferRows = 500;
    StartBash();
    Type("clear; echo AAA; echo BBB");
    ASSERT_TRUE(Shown("BBB\n%")) << Screen();
    for (const char* mode : {"1049", "47", "1047"}) {
        Type(std::string("printf \"\\e[?") + mode + "h\"");
        const auto alone = [](const std::string& screen) {
            return screen.find("AAA") == std::string::npos && screen.find('%') != std::string::npos;
        };
        EXPECT_TRUE(alone(testsupport::PollUntil([this] { return Screen(); }, alone, kWaitReads))) << mode << "\n" << Screen();
        Type(std::string("printf \"\\e[?") + mode + "l\"");
        EXPECT_TRUE(Shown("AAA\nBBB\n")) << mode << "\n" << Screen();
    }
}

// At the shell prompt the lines stay whole and the prompt follows the last of them at every size.
TEST_F(WembicUnderTmux, ShellLinesStayThroughResizes)
{
    m_bufferRows = 500;
    StartBash();
    Type("clear; seq 101 110");
    ASSERT_TRUE(Shown("110\n%")) << Screen();
    for (const COORD size : {COORD{79, 23}, COORD{60, 8}, COORD{100, 30}, COORD{40, 5}, COORD{80, 24}}) {
        m_tmux->Resize(size.X, size.Y);
        ASSERT_TRUE(Recorded(SizeRecord(size))) << Record();
        const std::string screen = WaitFor([this] { return Screen(); }, "109\n110\n%");
        EXPECT_NE(screen.find("109\n110\n%"), std::string::npos) << size.X << "x" << size.Y << "\n" << screen;
    }
    Type("echo hi");
    EXPECT_TRUE(Shown("110\n%echo hi\nhi\n%")) << Screen();
    EXPECT_EQ(Errors(), "");
}

TEST(WembicCommandLine, WrongArgumentCountPrintsTheCountAndReturnsMinusOne)
{
    EXPECT_EQ(Shell(std::string(WEMBIC_PROGRAM) + " </dev/null 2>&1; echo EXIT $?"),
              "1This program should be called only from within Corrindel.\nEXIT 255\n");
    EXPECT_EQ(Shell(std::string(WEMBIC_PROGRAM) + " 1 2 3 4 5 6 7 8 </dev/null 2>&1; echo EXIT $?"),
              "9This program should be called only from within Corrindel.\nEXIT 255\n");
}

} // namespace
