// gorvat end to end: the test peer (tests/peer/gorvat_peer.py) starts the program in a tmux session
// of its own, plays screen packets and records what comes back; the tests type keys, resize the
// terminal, send signals and read the screen. Skipped when tmux or python3 is missing.
#include "testsupport/KeptOpen.h"
#include "testsupport/TextAfterMark.h"
#include "testsupport/TmuxServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using testsupport::BinaryDir;
using testsupport::ReadFile;
using testsupport::Shell;

class GorvatUnderTmux : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"tmux", "python3"})
            ASSERT_FALSE(Shell(std::string("command -v ") + tool).empty())
                << tool << " is missing (debian-packages.txt installs it)";
        std::string id = std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(id.begin(), id.end(), '/', '_');
        m_tmux = std::make_unique<testsupport::TmuxServer>("gorvat_test_" + id);
        m_files = testing::TempDir() + "gorvat_" + id;
    }
    void TearDown() override
    {
        if (!m_tmux)
            return;
        m_tmux.reset();
        for (const char* suffix : {".json", ".rec", ".err"})
            std::remove((m_files + suffix).c_str());
    }

    // Runs the peer with `script` (JSON steps) and the command line after the port.
    void StartPeer(const std::string& script, const std::string& arguments = "Viewer 30 6 30 6")
    {
        std::ofstream(m_files + ".json") << script;
        Run(std::string("python3 ") + GORVAT_PEER + " " + m_files + ".json " + m_files + ".rec " + BinaryDir() + "gorvat " +
            arguments + " --stderr " + m_files + ".err");
    }
    // Runs `command` in the terminal.
    void Run(const std::string& command)
    {
        m_tmux->NewSession("gorvat", testsupport::KeptOpenForTheTest(command));
    }

    void Keys(const std::string& keys) { m_tmux->Keys("gorvat", keys); }
    std::string Screen() { return m_tmux->Screen("gorvat"); }
    std::string Cursor() { return m_tmux->Display("gorvat", "#{cursor_x},#{cursor_y}"); }
    std::string Record() { return ReadFile(m_files + ".rec"); }
    std::string Errors() { return ReadFile(m_files + ".err"); }

    // Polls `read` until its text holds `wanted` (or two minutes and more have passed); the last text.
    template <class Read>
    std::string WaitFor(Read read, const std::string& wanted)
    {
        return testsupport::PollFor(read, wanted, 2400);
    }
    // The cursor once it stands at `place` ("x,y\n"), or where it stood at the end of the wait: it is
    // set after the screen's text is drawn.
    std::string CursorAt(const std::string& place) { return WaitFor([this] { return Cursor(); }, place); }
    bool Recorded(const std::string& line) { return WaitFor([this] { return Record(); }, line).find(line) != std::string::npos; }
    bool Shown(const std::string& text) { return WaitFor([this] { return Screen(); }, text).find(text) != std::string::npos; }

    // The program's process id, from the peer's record.
    int ProgramPid()
    {
        const std::string record = WaitFor([this] { return Record(); }, "\"pid\"");
        const std::size_t at = record.find("\"pid\": ");
        return at == std::string::npos ? 0 : std::stoi(record.substr(at + 7));
    }

    std::unique_ptr<testsupport::TmuxServer> m_tmux;
    std::string m_files;
};

// Rows 0 to 5 of the console after the first commit: dots, "Hello" at column 2 of row 1.
const char kFirstScreen[] = R"(["send", "bytes", [["resize", 30, 6], ["fill", 0, 0, 30, 6, ".", 7],
    ["write", 2, 1, 5, 1, "Hello", 30], ["commit", 7, 0, 0, 29, 5, 25, 1, 7, 1],
    ["write", 0, 5, 3, 1, "NEW", 7]]])";

TEST_F(GorvatUnderTmux, MirrorsCommittedScreensAndSendsEventsBack)
{
    StartPeer(std::string("[") + kFirstScreen + R"(,
        ["wait", "key", 4], ["wait", "control", 2], ["wait", "buffer-size", 1],
        ["send", "packets", [["write", 2, 2, 5, 1, "World", 7], ["move", 10, 3, 2, 1, 5, 1],
                             ["commit", 8, 0, 0, 29, 5, 25, 1, 0, 4]]],
        ["wait", "key", 6], ["close"]])");
    ASSERT_TRUE(Shown("..Hello......................."));
    const std::string first = Screen();
    EXPECT_EQ(first.substr(0, 31), std::string(30, '.') + "\n");
    EXPECT_EQ(first.find("NEW"), std::string::npos); // written after the commit: not shown yet
    EXPECT_EQ(CursorAt("7,1\n"), "7,1\n");
    EXPECT_TRUE(Recorded(R"({"kind": "window-size", "serial": 0, "width": 29, "height": 5})"));

    Keys("a");
    EXPECT_TRUE(Recorded(R"({"kind": "key", "down": 1, "repeat": 1, "vk": 65, "ch": 97, "state": 0})"));
    EXPECT_TRUE(Recorded(R"({"kind": "key", "down": 0, "repeat": 1, "vk": 65, "ch": 97, "state": 0})"));
    Keys("C-c"); // processed input is off: a key, not a control event
    EXPECT_TRUE(Recorded(R"("down": 1, "repeat": 1, "vk": 67, "ch": 3, "state": 8})"));

    const int pid = ProgramPid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGINT); // Ctrl+C as the console's control event
    EXPECT_TRUE(Recorded(R"({"kind": "control", "event": 0})"));
    Keys("'C-\\'"); // Ctrl+\ is the terminal's Ctrl+Break, in every input mode
    EXPECT_TRUE(Recorded(R"({"kind": "control", "event": 1})"));

    m_tmux->Resize("gorvat", 100, 30);
    EXPECT_TRUE(Recorded(R"({"kind": "buffer-size", "cols": 100, "rows": 30})"));

    // The second screen: the move copies "Hello" from the committed screen, not "World". Its rows
    // are read once the last of them, with "NEW", is drawn too.
    ASSERT_TRUE(Shown("..World"));
    const std::string second = testsupport::PollUntil(
        [this] { return Screen(); }, [](const std::string& screen) { return testsupport::HoldsAfter(screen, "..World", "NEW"); },
        2400);
    EXPECT_NE(second.find("..........Hello..............."), std::string::npos) << second;
    EXPECT_NE(second.find("NEW"), std::string::npos);
    EXPECT_EQ(CursorAt("0,4\n"), "0,4\n");
    Keys("q"); // the peer closes the connection after this key
    EXPECT_TRUE(Recorded(R"({"kind": "exit", "code": 0})"));
    EXPECT_EQ(Record().find("timeout"), std::string::npos) << Record();
}

// Wide characters from the peer: whole where their two cells are marked as the halves, as a console
// in a double-byte code page marks them, else one column each; the rows and the cursor stay through
// a narrower pane and back, though the peer commits nothing more.
TEST_F(GorvatUnderTmux, WideCellsAndAResizeThereAndBack)
{
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789012345678X";
    StartPeer(R"([["send", "whole", [["resize", 80, 24], ["fill", 0, 0, 80, 24, ".", 7],
        ["write", 0, 0, 80, 1, ")" + digits + R"(", 7],
        ["write", 0, 1, 11, 1, ", 日本語, ─│┌┐", 7],
        ["write", 0, 2, 14, 1, ", 日日本本語語, ─│┌┐", [7, 7, 263, 519, 263, 519, 263, 519, 7, 7, 7, 7, 7, 7]],
        ["commit", 1, 0, 0, 79, 23, 25, 1, 60, 3]]],
        ["wait", "buffer-size", 1], ["wait", "key", 2], ["close"]])",
              "Viewer 80 24 80 24");
    EXPECT_EQ(CursorAt("60,3\n"), "60,3\n");
    const std::string first = Screen();
    EXPECT_EQ(first.substr(0, 81), digits + "\n") << first;
    EXPECT_NE(first.find("\n, \uFFFD\uFFFD\uFFFD, ─│┌┐" + std::string(69, '.') + "\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\n, 日本語, ─│┌┐" + std::string(66, '.') + "\n"), std::string::npos) << first;

    m_tmux->Resize("gorvat", 40, 24);
    EXPECT_TRUE(Recorded(R"({"kind": "buffer-size", "cols": 40, "rows": 24})")) << Record();
    EXPECT_TRUE(Recorded(R"({"kind": "window-size", "serial": 1, "width": 39, "height": 23})")) << Record();
    // The narrow pane shows the cursor in its last column; once it stands in the commit's column
    // again the cells are drawn again too (the pane itself may have kept the old ones meanwhile).
    m_tmux->Resize("gorvat", 80, 24);
    EXPECT_EQ(CursorAt("60,3\n"), "60,3\n");
    EXPECT_EQ(Screen(), first);
    Keys("q");
    EXPECT_TRUE(Recorded(R"({"kind": "exit", "code": 0})")) << Record();
}

struct EndingCase {
    const char* name;
    const char* script;  // the steps after the first screen
    const char* message; // the message box text on standard error; empty: no box
    int exitValue;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class GorvatEndings : public GorvatUnderTmux, public testing::WithParamInterface<EndingCase> {};

TEST_P(GorvatEndings, ExitValueAndMessage)
{
    const EndingCase& c = GetParam();
    StartPeer(std::string("[") + kFirstScreen + ", " + c.script + "]");
    const std::string exit = "{\"kind\": \"exit\", \"code\": " + std::to_string(c.exitValue) + "}";
    if (*c.message) {
        const std::string box = std::string("Gorvat Error\n") + c.message + "\n";
        EXPECT_EQ(WaitFor([this] { return Errors(); }, box), box);
        Keys("Enter"); // the box on a terminal waits for Enter
    }
    EXPECT_TRUE(Recorded(exit)) << Record();
    if (!*c.message) {
        EXPECT_EQ(Errors(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GorvatEndings,
    testing::Values(
        // A window larger than the terminal is pulled in to the largest window, without error.
        EndingCase{"PeerClosesAfterAWindowLargerThanTheTerminal",
                   R"(["send", "whole", [["resize", 120, 40], ["commit", 1, 0, 0, 119, 39, 25, 1, 0, 0]]], ["close"])", "", 0},
        EndingCase{"PeerResets", R"(["reset"])", "", 0},
        // The peer's text is shown without its control characters.
        EndingCase{"ErrorPacket", R"(["send", "whole", [["error", "disk full\u001b]2;x\u0007!"]]])",
                   "Error packet received. disk full ]2;x !", -1},
        EndingCase{"EmptyErrorPacket", R"(["send", "whole", [["error", ""]]])", "Error packet received.", -1},
        EndingCase{"UndecodableErrorText", R"(["send", "whole", [["raw", "000300410042"]]])",
                   "Error packet received. Unable to decode error string: Unexpected end of packet", -1},
        // A write packet of 9 bytes that declares 65535 x 65535 cells.
        EndingCase{"WriteDeclaringMoreCellsThanItHolds", R"(["send", "whole", [["raw", "030000000000ffffffff"]]])",
                   "Unexpected end of packet", -2},
        EndingCase{"EmptyPacket", R"(["send", "whole", [["raw", ""]]])", "Unexpected end of packet", -2},
        EndingCase{"ResizeBeyondTheConsole", R"(["send", "whole", [["resize", 65535, 65535]]])",
                   "Screen size 65535 x 65535 is beyond the console's limit of 32766 x 32766", -2},
        EndingCase{"ResizeBeyondTheViewer", R"(["send", "whole", [["resize", 20000, 20000]]])",
                   "Screen size 20000 x 20000 is beyond the viewer's limit of 4194304 cells", -2}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

class GorvatUnreachablePort : public GorvatUnderTmux, public testing::WithParamInterface<const char*> {};

// The port becomes 0, which cannot be connected to.
TEST_P(GorvatUnreachablePort, EndsWithTheConnectionError)
{
    const std::string result = m_files + ".rec";
    Run(BinaryDir() + "gorvat " + GetParam() + " T 30 6 30 6 2>" + m_files + ".err; echo EXIT $? >" + result);
    // The whole message: the line of the reason ends it.
    const std::string errors = testsupport::PollUntil(
        [this] { return Errors(); },
        [](const std::string& text) { return text.find("failed: ") != std::string::npos && text.back() == '\n'; }, 2400);
    EXPECT_EQ(errors.rfind("Gorvat Error\nThe system function Connection attempt failed: Windows error ", 0), 0u) << errors;
    Keys("Enter");
    EXPECT_EQ(WaitFor([&] { return ReadFile(result); }, "EXIT"), "EXIT 254\n");
}

INSTANTIATE_TEST_SUITE_P(Ports, GorvatUnreachablePort, testing::Values("0", "70000", "http"));

TEST(GorvatCommandLine, WrongArgumentCountPrintsTheLineAndReturnsMinusOne)
{
    for (const char* arguments : {" 1 t 80 25 80", " 1 t 80 25 80 25 7", ""}) {
        const std::string output = Shell(BinaryDir() + "gorvat" + arguments + " </dev/null 2>&1; echo EXIT $?");
        EXPECT_EQ(output, "This program should be called only from within Corrindel.\nEXIT 255\n") << arguments;
    }
}

} // namespace
