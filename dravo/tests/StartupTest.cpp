// The console control handler and the shutdown events, and the colours of the usage page.
#include "dravo/ParameterRegistration.h"
#include "dravo/ShutdownEvents.h"
#include "dravo/console/LocalShell.h"

#include <gtest/gtest.h>

#include <process.h>

namespace {

bool IsSet(KvLib::Event event)
{
    bool set = false;
    event.IsSignaled(set);
    return set;
}

TEST(ConsoleCtrlHandlerTest, SignalMeantForTheLocalShellChangesNothing)
{
    LocalShell::Instance().Begin();
    ConsoleCtrlHandler(SIGINT);
    EXPECT_FALSE(IsSet(GetShutdownEvent()));
    EXPECT_FALSE(IsSet(GetUserShutdownEvent()));
    LocalShell::Instance().End();
}

TEST(ConsoleCtrlHandlerTest, CtrlCIsAUserShutdown)
{
    ASSERT_FALSE(LocalShell::Instance().IsActive());
    testing::internal::CaptureStdout();
    ConsoleCtrlHandler(SIGINT);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(IsSet(GetShutdownEvent()));
    EXPECT_TRUE(IsSet(GetUserShutdownEvent()));
    EXPECT_FALSE(IsSet(GetFailureShutdownEvent()));
    EXPECT_NE(printed.find("Warning: Ctrl-C signal received."), std::string::npos) << printed;
}

TEST(ConsoleCtrlHandlerTest, FailureShutdownSetsTheShutdownEventToo)
{
    SignalFailureShutdown();
    EXPECT_TRUE(IsSet(GetShutdownEvent()));
    EXPECT_TRUE(IsSet(GetFailureShutdownEvent()));
    EXPECT_FALSE(IsSet(GetUserShutdownEvent()));
}

TEST(UsagePageTest, NamesHighlightedValueWordsInTheHeadingColour)
{
    ParameterSet set;
    RegisterClientParameters(set);
    set.SetProgramName(u"dravo");
    const ColoredText usage = set.BuildUsageText();
    const std::u16string& text = usage.text;
    const auto colourAt = [&](size_t position) {
        auto it = usage.colours.upper_bound(static_cast<uint32_t>(position));
        return std::prev(it)->second;
    };
    const auto at = [&](const char16_t* part) { return text.find(part); };
    EXPECT_EQ(text.rfind(u"dravo [username@]host[:port] OR -profile=file", 0), 0u);
    EXPECT_EQ(colourAt(0), 1);                        // the program name
    EXPECT_EQ(colourAt(at(u"[username")), 0);         // brackets plain
    EXPECT_EQ(colourAt(at(u"username")), 2);          // positional words in the heading colour
    EXPECT_EQ(colourAt(at(u"OR -profile")), 0);       // "OR" plain
    EXPECT_EQ(colourAt(at(u"-profile")), 0);          // the dash plain
    EXPECT_EQ(colourAt(at(u"profile=")), 1);          // the name highlighted
    EXPECT_EQ(colourAt(at(u"=file")), 0);             // "=" plain
    EXPECT_EQ(colourAt(at(u"=file") + 1), 2);         // the value form
    EXPECT_EQ(text.substr(at(u"\n") + 1, 7), u"      [");  // further lines after six blanks
    EXPECT_EQ(usage.indent, 6);
}

} // namespace
