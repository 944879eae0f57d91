// The console with standard output in a file or a pipe, and standard input from one: the bytes
// that come out, and the lines that are read.
#include "testsupport/Files.h"
#include "testsupport/Processes.h"

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

std::string Driver() { return BuiltProgram("dravo_console_driver"); }

// The bytes of the output series, "é" as the code page gives it; lines end with LF alone.
std::string ExpectedSeries(const std::string& eAcute)
{
    return std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n"  // a 100-character line
           + std::string(80, 'y') + "\n\n"                          // 80 characters and an empty line
           + "pending goes on\n"                                      // written once, continued
           + "Copying file.txtOK\n"                                   // the status word follows
           + "abcX\n"                                                 // drawn over itself
           + std::string(80, 'z') + "\n!\n"                            // left within the row
           + std::string(79, 'w') + "!\n\n"                            // right within the row
           + "plain " + eAcute + "t" + eAcute + " "                   // no colours, finished line
           + "Warning: look out\nERROR: it broke\nfine\n";
}

TEST(ConsoleProcessTest, OutputToAFileAndAPipeByteForByte)
{
    TempDir dir;
    const std::string out = dir.File("out");
    const std::string codePages = "SUITE_ANSI_CODEPAGE=1252 SUITE_OEM_CODEPAGE=850 ";
    int status = -1;
    Shell(codePages + Driver() + " output > " + out, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(out), ExpectedSeries("\xE9")) << "a file gets the ANSI code page";
    Shell(codePages + Driver() + " output | cat > " + out, &status);
    EXPECT_EQ(ReadFile(out), ExpectedSeries("\x82")) << "a pipe gets the OEM code page";
    Shell(Driver() + " output > " + out);
    EXPECT_EQ(ReadFile(out), ExpectedSeries("\xC3\xA9")) << "UTF-8 by default, no mark";
}

TEST(ConsoleProcessTest, RedirectedInputLines)
{
    const struct {
        const char* what;
        std::string input;
        std::string lines;
    } cases[] = {
        {"CR LF ends a line once; input ending mid-line gives no line", "ls\r\n\r\nget a b\r\nhalf",
         "<ls>\n<>\n<get a b>\n"},
        {"a UTF-8 mark is not part of the first command", "\xEF\xBB\xBFpwd\n", "<pwd>\n"},
        {"UTF-16 LE with its mark", std::string("\xFF\xFEl\0s\0\r\0\n\0\xE9\0\n\0", 14), "<ls>\n<\xC3\xA9>\n"},
        {"UTF-16 BE with its mark", std::string("\xFE\xFF\0c\0d\0\n", 8), "<cd>\n"},
        {"an invalid byte becomes U+FFFD", "a\x80z\n", "<a\xEF\xBF\xBDz>\n"},
        {"tab is ignored, backspace edits", "ab\tc\bd\n", "<abd>\n"},
        {"Esc empties the line", "junk\x1bok\n", "<ok>\n"},
        {"a line beyond the buffer is cut", std::string(1500, 'q') + "\nnext\n",
         "<" + std::string(1024, 'q') + ">\n<next>\n"},
    };
    TempDir dir;
    const std::string in = dir.File("in"), lines = dir.File("lines");
    for (const auto& c : cases) {
        WriteFile(in, c.input);
        Shell(Driver() + " lines " + lines + " < " + in + " > /dev/null");
        EXPECT_EQ(ReadFile(lines), c.lines) << c.what << " (file)";
        Shell("cat " + in + " | " + Driver() + " lines " + lines + " | cat > /dev/null");
        EXPECT_EQ(ReadFile(lines), c.lines) << c.what << " (pipe)";
    }
}

TEST(ConsoleProcessTest, RedirectedInputIsEchoedToRedirectedOutput)
{
    TempDir dir;
    WriteFile(dir.File("in"), "ls\r\nhalf");
    Shell(Driver() + " lines " + dir.File("lines") + " < " + dir.File("in") + " > " + dir.File("out"));
    // The partial line is echoed as typed, then written out when the program ends; the input's CR
    // is no character of the line.
    EXPECT_EQ(ReadFile(dir.File("out")), "ls\nhalf");
}

} // namespace

namespace {

TEST(ConsoleProcessTest, NullDeviceIsNoConsole)
{
    TempDir dir;
    int status = -1;
    Shell(Driver() + " output > /dev/null", &status);
    EXPECT_EQ(status, 0) << "output to the null device";
    Shell(Driver() + " lines " + dir.File("lines") + " < /dev/null > /dev/null", &status);
    EXPECT_EQ(status, 0) << "input from the null device";
    EXPECT_EQ(ReadFile(dir.File("lines")), "");
}

} // namespace
