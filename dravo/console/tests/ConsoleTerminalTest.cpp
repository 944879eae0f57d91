// The console on a real terminal under tmux: the edit keys (also over wide characters and after a
// resize), history, hidden input, output of another thread while the prompt is shown, and a local
// command that has the terminal meanwhile.
#include "testsupport/TerminalSession.h"

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

class ConsoleTerminalTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_session = std::make_unique<TerminalSession>(BuiltProgram("dravo_console_driver") + " prompt "
                                                      + m_dir.File("trigger"));
        ASSERT_TRUE(m_session->Started()) << "tmux did not start";
        m_session->WaitFor("sftp>");
    }
    // Types a line and waits for the driver's answer to it, shown once more than before; the screen.
    std::string Enter(const std::string& keys, const std::string& answer)
    {
        const size_t before = m_session->Shown(answer);
        m_session->Keys(keys + " Enter");
        m_session->WaitForCount(answer, before + 1);
        return m_session->Screen();
    }

    TempDir m_dir;
    std::unique_ptr<TerminalSession> m_session;
};

TEST_F(ConsoleTerminalTest, EditKeysAndHistory)
{
    TerminalSession& t = *m_session;
    t.Type("abd");
    Enter("Left c", "line [abcd]");                       // insert before the cursor
    Enter("x y z Home DC End BSpace", "line [y]");         // Home, Delete, End, Backspace
    Enter("1 2 3 Left Left BSpace", "line [23]");          // Backspace inside the line
    Enter("a b c IC Home Z IC Right Y", "line [ZbYc]");   // overwrite, then insert again
    t.Keys("j u n k");
    t.WaitFor("sftp> junk");
    t.Keys("Escape"); // alone: a key that follows at once would make it Alt
    t.WaitUntil([](const std::string& s) { return s.find("junk") == std::string::npos; }, "Esc to clear the line");
    Enter("o k", "line [ok]");
    Enter("Up", "line [ok]\n");                            // ... recalled
    t.WaitForCount("line [ok]", 2);
    Enter("Up Up Up Up Down", "sftp> ZbYc\nline [ZbYc]\nsftp>"); // Up four back, Down one
    t.WaitForCount("line [ZbYc]", 2);
    Enter("Down Down", "line []");                         // Down at the newest changes nothing
}

// A wide character takes two cells: the edit keys step over both, and one that finds only the
// row's last column left goes to the next row.
TEST_F(ConsoleTerminalTest, EditKeysOverWideCharacters)
{
    TerminalSession& t = *m_session;
    t.Type("\u65E5\u672Cx");
    t.Keys("Left Left");
    t.Type("\u8A9E");
    std::string screen = Enter("", "line [\u65E5\u8A9E\u672Cx]");
    EXPECT_NE(screen.find("sftp> \u65E5\u8A9E\u672Cx\n"), std::string::npos) << screen;
    t.Type("abc\u65E5");
    t.Keys("Home DC End BSpace Left");
    t.Type("\u8A9E");
    screen = Enter("", "line [b\u8A9Ec]");
    EXPECT_NE(screen.find("sftp> b\u8A9Ec\n"), std::string::npos) << screen;

    std::string wide;
    for (int i = 0; i < 36; ++i)
        wide += "\u65E5";
    t.Type("a" + wide + "\u672C"); // after "sftp> a", 36 fill the row but its last column
    t.Keys("Home");
    t.Type("b"); // now the row is full, and the last one stays on the next
    screen = Enter("", "\n\u672C]\n"); // the answer is as long and wraps too
    EXPECT_NE(screen.find("sftp> ba" + wide + "\n\u672C\nline [ba" + wide + "\n\u672C]"), std::string::npos) << screen;
}

// A resize cuts the console's rows to a narrower terminal and moves the cursor into them: the next
// key finds the line again, drawn from its start at the width there is.
TEST_F(ConsoleTerminalTest, TypingAfterAResizeGoesOnWhereTheLineIs)
{
    TerminalSession& t = *m_session;
    Enter("a", "line [a]"); // the line is not the screen's first: the terminal keeps it whole above
    std::string wide;
    for (int i = 0; i < 25; ++i)
        wide += "\u65E5";
    const std::string typed = "typed \u672C " + wide + "X\u8A9E"; // after the prompt, 68 columns
    t.Type(typed);
    t.Keys("Left Left");
    t.WaitFor("sftp> " + typed + "\n");
    t.Resize(40, 25);
    t.WaitUntil([&](const std::string& s) { return s.find("X") == std::string::npos; }, "the line cut at 40 columns");
    t.Resize(80, 25);
    t.WaitFor("sftp> " + typed + "\n"); // drawn whole again, the cursor still where the narrower buffer put it
    t.Type("Y");
    t.WaitFor("sftp> typed \u672C " + wide + "YX\u8A9E\n");
    t.Resize(40, 25);
    t.WaitUntil([&](const std::string& s) { return s.find("X") == std::string::npos; }, "the line cut at 40 columns");
    t.Type("Z"); // the line goes on over the next row, where the console wraps it now
    const std::string first = wide.substr(0, 3 * 12); // the 13th finds one column left
    t.WaitFor("sftp> typed \u672C " + first + "\n" + wide.substr(3 * 12) + "YZX\u8A9E\n");
    Enter("", "line [typed \u672C " + first);
    t.WaitFor("YZX\u8A9E]\n");
}

TEST_F(ConsoleTerminalTest, HiddenInputIsNeitherShownNorKept)
{
    TerminalSession& t = *m_session;
    t.Keys("s e c r e t Enter");
    t.WaitFor("Password:");
    const std::string before = t.Cursor();
    t.Type("hunter");
    t.Keys("BSpace BSpace BSpace BSpace BSpace BSpace p w 0 Left DC");
    EXPECT_EQ(t.Cursor(), before) << "the cursor stays";
    const std::string screen = Enter("", "secret [pw]");
    EXPECT_EQ(screen.find("hunter"), std::string::npos);
    EXPECT_EQ(screen.find("pw0"), std::string::npos);
    t.Keys("Up"); // the hidden line was not stored, the command before it was
    t.WaitForCount("sftp> secret", 2);
    t.Keys("Enter");
    t.WaitForCount("Password:", 2);
    Enter("x", "secret [x]");
}

TEST_F(ConsoleTerminalTest, OutputOfAnotherThreadRedrawsPromptAndLine)
{
    TerminalSession& t = *m_session;
    Enter("b g", "sftp> bg\n");
    t.WaitForCount("sftp>", 2);
    t.Keys("a b c Left");
    t.WaitFor("sftp> abc");
    WriteFile(m_dir.File("trigger"), "");
    const std::string screen = t.WaitFor("background output\nsftp> abc");
    EXPECT_EQ(TerminalSession::Count(screen, "sftp> abc"), 2u) << "the line ended, then drawn again:\n" << screen;
    Enter("X", "line [abXc]"); // the cursor came back where it was
}

TEST_F(ConsoleTerminalTest, LocalCommandGetsTheTerminalAndReturnsItsExitCode)
{
    TerminalSession& t = *m_session;
    t.Type("!echo from-child; exit 7");
    const std::string screen = Enter("", "exit code 7");
    EXPECT_NE(screen.find("from-child\n"), std::string::npos) << screen;
    t.WaitForCount("sftp>", 2);
    Enter("a f t e r", "line [after]"); // the console reads keys again
}

} // namespace

namespace {

TEST_F(ConsoleTerminalTest, LineOfTheFullWidthAddsNoEmptyLine)
{
    const std::string typed(74, 'w'); // after "sftp> ", exactly the 80 columns
    m_session->Type(typed);
    const std::string screen = Enter("", "line [" + typed); // the answer with the whole line, not its start
    EXPECT_NE(screen.find("sftp> " + typed + "\nline [" + typed), std::string::npos) << screen;
}

} // namespace

namespace {

TEST_F(ConsoleTerminalTest, CancelledReadReturnsFalse)
{
    TerminalSession& t = *m_session;
    Enter("c a n c e l", "sftp> cancel\n");
    t.WaitForCount("sftp>", 2);
    t.Keys("a b");
    t.WaitFor("sftp> ab");
    WriteFile(m_dir.File("trigger"), "");
    t.WaitFor("read cancelled");
    Enter("o k", "line [ok]"); // the typed "ab" was not returned
}

TEST_F(ConsoleTerminalTest, WarningWordInTheHeadingColour)
{
    m_session->Keys("w a r n Enter");
    m_session->WaitFor("Warning: look out");
    const std::string screen = m_session->ColouredScreen();
    const size_t word = screen.find("Warning");
    ASSERT_NE(word, std::string::npos) << screen;
    ASSERT_GT(word, 0u);
    EXPECT_EQ(screen[word - 1], 'm') << "a colour is set right before the word: " << screen;
    const std::string after = screen.substr(word, screen.find('\n', word) - word);
    EXPECT_EQ(after.find("Warning\x1b["), 0u) << "the colour changes right after the seven letters: " << after;
}

} // namespace
