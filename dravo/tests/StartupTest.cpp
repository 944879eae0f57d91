// The console control handler and the shutdown events, and the colours of the usage page.
#include "dravo/startup/ParameterRegistration.h"
#include "dravo/startup/ShutdownEvents.h"
#include "dravo/console/LocalShell.h"
#include "dravo/tests/DocumentedHelp.h"
#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

bool IsSet(KvLib::Event event)
{
    bool set = false;
    event.IsSignaled(set);
    return set;
}

// The shutdown events stay set once set, and the local shell counts as active for a while after it
// ends, so each case runs in a fresh process of its own (the binary started again for this one test,
// not a fork) and exits with 0 when its checks hold.
void ExpectInOwnProcess(const std::function<std::string()>& failures)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string text = failures();
            std::fputs(text.c_str(), stderr);
            std::_Exit(text.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

std::string Check(bool holds, const char* what) { return holds ? "" : std::string(what) + " does not hold\n"; }

TEST(ConsoleCtrlHandlerTest, SignalMeantForTheLocalShellChangesNothing)
{
    ExpectInOwnProcess([] {
        LocalShell::Instance().Begin();
        ConsoleCtrlHandler(SIGINT);
        const std::string failures = Check(!IsSet(GetShutdownEvent()), "shutdown not set") +
                                     Check(!IsSet(GetUserShutdownEvent()), "user shutdown not set");
        LocalShell::Instance().End();
        return failures;
    });
}

TEST(ConsoleCtrlHandlerTest, CtrlCIsAUserShutdown)
{
    ExpectInOwnProcess([] {
        if (LocalShell::Instance().IsActive())
            return std::string("the local shell is active\n");
        testing::internal::CaptureStdout();
        ConsoleCtrlHandler(SIGINT);
        const std::string printed = testing::internal::GetCapturedStdout();
        return Check(IsSet(GetShutdownEvent()), "shutdown set") + Check(IsSet(GetUserShutdownEvent()), "user shutdown set") +
               Check(!IsSet(GetFailureShutdownEvent()), "failure shutdown not set") +
               Check(printed.find("Warning: Ctrl-C signal received.") != std::string::npos, "the warning printed");
    });
}

TEST(ConsoleCtrlHandlerTest, FailureShutdownSetsTheShutdownEventToo)
{
    ExpectInOwnProcess([] {
        SignalFailureShutdown();
        return Check(IsSet(GetShutdownEvent()), "shutdown set") + Check(IsSet(GetFailureShutdownEvent()), "failure shutdown set") +
               Check(!IsSet(GetUserShutdownEvent()), "user shutdown not set");
    });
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

// The shared registration alone: its parameters page, before the word wrap, lists -unat in its
// place with the shared text that dravo replaces.
TEST(ParametersPageTest, SharedRegistrationHoldsTheSharedUnattendedText)
{
    ParameterSet set;
    RegisterCommonParameters(set, true, true, true);
    std::string expected;
    for (const documentedhelp::Parameter& p : documentedhelp::Parameters()) {
        if (documentedhelp::IsProgramParameter(p.name))
            continue;
        const std::string help = std::string(p.name) == "unat" ? documentedhelp::kCommonUnattendedHelp : p.help;
        expected += "-" + std::string(p.name) + (*p.valueForm ? "=" + std::string(p.valueForm) : "") + "\n  " + help + "\n";
    }
    EXPECT_EQ(ToUtf8String(widestring(set.BuildParametersText().text)), expected);
}

} // namespace
