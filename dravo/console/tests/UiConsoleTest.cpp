// The stream defaults of the console interface.
#include "dravo/console/UiConsole.h"
#include "foundation/TextConversion.h"

#include "testsupport/Files.h"
#include "testsupport/Processes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Checks what a console class gets from the base interface when it overrides nothing: line input
// from stdin, and message output on stdout. Stdin is replaced by a temporary file and stdout is
// captured, so both tests run without a terminal.
class StreamConsole : public ClientLib::UiConsole {};

TEST(UiConsoleTest, DefaultReadLineOnTheStandardStream)
{
    testsupport::TempDir dir;
    // The second line has no newline, so the test also covers a last line that is ended by the end
    // of the file.
    testsupport::WriteFile(dir.File("in"), "first line\nlast");
    ASSERT_NE(std::freopen(dir.File("in").c_str(), "r", stdin), nullptr);
    StreamConsole console;
    widestring line(u"untouched");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(console.ReadLine(line, false, ColoredText{widestring(u"? "), {}, false, 0}));
    EXPECT_EQ(ToUtf8String(line), std::string("first line"));
    EXPECT_TRUE(console.ReadLine(line, false, ColoredText{}));
    EXPECT_EQ(ToUtf8String(line), std::string("last"));
    LineRequest request;
    request.result = u"untouched";
    EXPECT_FALSE(console.ReadLine(request)) << "at the end of the stream";
    EXPECT_EQ(ToUtf8String(request.result), std::string("untouched"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "? ") << "the prompt, without colours";
}

TEST(UiConsoleTest, MessagesCarryTheirPrefix)
{
    StreamConsole console;
    testing::internal::CaptureStdout();
    console.WriteMessage(u"careful", 1);
    console.WriteMessage(u"broken", 2);
    // Type 7 stands for a value with no prefix of its own: the text comes out bare, but still with
    // a newline.
    console.WriteMessage(u"plain", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: careful\nERROR: broken\nplain\n");
}

} // namespace
