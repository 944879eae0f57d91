// dravo run as a process: command lines, what they print (the help pages as their documentation
// builds them) and their exit codes.
#include "testsupport/Files.h"
#include "testsupport/Processes.h"
#include "dravo/tests/DocumentedHelp.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testsupport;

struct Outcome {
    std::string output;
    int status = -1;
};

// Runs dravo with output to a file (no colours) in its own registry and configuration.
Outcome Dravo(const std::string& arguments, const TempDir& dir)
{
    Outcome run;
    const std::string out = dir.File("out");
    Shell("cd " + dir.Path() + " && XDG_CONFIG_HOME=" + dir.Path() + " SUITE_REGISTRY_FILE=" + dir.File("registry")
              + " " + BuiltProgram("dravo") + " " + arguments + " > " + out + " 2>&1 < /dev/null",
          &run.status);
    run.output = ReadFile(out);
    return run;
}

// The text on one line: each line end, word wrap's breaks included, as a blank.
std::string OnOneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

const std::string Banner = documentedhelp::Banner();

// Each page as the documentation builds it from its texts and wrap rule.
TEST(CommandLineTest, HelpPagesAndRefusals)
{
    using namespace documentedhelp;
    const struct {
        const char* arguments;
        std::string printed; // before it reaches the file
    } cases[] = {
        {"", Refusal("Missing host parameter.")},
        {"-help", Banner + "\n" + UsagePage() + "\n" + ParametersPage() + "\n" + ExamplesPage() + "\n" +
                      ReturnCodesPage() + FullHelpHint()},
        {"-h", Banner + "\n" + UsagePage() + "\n" + ParametersPage() + "\n" + ExamplesPage() + "\n" +
                   ReturnCodesPage() + FullHelpHint()},
        {"/?", Banner + "\n" + UsagePage() + "\n" + ParametersPage() + "\n" + ExamplesPage() + "\n" +
                   ReturnCodesPage() + FullHelpHint()},
        {"-help-codes somehost", Banner + "\n" + ReturnCodesPage()}, // the host is not parsed
        {"-help-pw", Banner + "\n" + ParameterHelp("pw")},
        {"-help-gka", Banner + "\n" + ParameterHelp("gka")},   // no value form, no "="
        {"-help-params", Banner + "\n" + ParametersPage() + kParametersHint},
        {"-help-usage -help-examples", Banner + "\n" + UsagePage() + "\n" + ExamplesPage()},
        {"-help-PW host", Refusal("Invalid command parameter: -help-PW.")}, // names are case-sensitive
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Outcome run = Dravo(c.arguments, dir);
        EXPECT_EQ(run.output, InFile(c.printed)) << "dravo " << c.arguments;
        EXPECT_EQ(run.status, 2) << "dravo " << c.arguments;
    }
}

// Word wrap breaks lines without leaving a blank at their ends, in a file and in a pipe alike.
TEST(CommandLineTest, HelpInAFileOrAPipeEndsNoLineWithABlank)
{
    TempDir dir;
    for (const std::string& into : {" > " + dir.File("out"), " | cat > " + dir.File("out")}) {
        SCOPED_TRACE(into);
        Shell("cd " + dir.Path() + " && XDG_CONFIG_HOME=" + dir.Path() + " SUITE_REGISTRY_FILE=" +
              dir.File("registry") + " " + BuiltProgram("dravo") + " -help < /dev/null 2>&1" + into);
        const std::string help = ReadFile(dir.File("out"));
        EXPECT_GT(std::count(help.begin(), help.end(), '\n'), 150) << help;
        EXPECT_EQ(help.find(" \n"), std::string::npos) << help;
    }
}

// A refusal prints the banner, the error, the usage page and the hint.
TEST(CommandLineTest, RefusedCommandLinesNameTheirFirstError)
{
    const struct {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"user@", "Invalid host parameter; expecting a non-empty string."},
        {"host:", "Invalid port value."},
        {"host:0", "Invalid port value."},
        {"host:65536", "Invalid port value."},
        {"host -sspi=1", "Invalid -sspi parameter value; expecting 'y' or 'n'."},
        {"host -proxy=y", "Missing -proxyServer parameter."},
        {"host -proxy=y -proxyServer=p -proxyType=socks", "Invalid -proxyType parameter value; expecting 'SOCKS4', 'SOCKS5', or 'HTTP'."},
        {"host -proxy=y -proxyServer=p -proxyPort=70000", "Invalid -proxyPort parameter value; expecting a valid port number."},
        {"host '-cmd=;;'", "Invalid -cmd parameter value; expecting one or more dravo commands."},
        {"host -foo", "Invalid command parameter: -foo."},
        {"host -pk=4294967297", "Invalid command parameter: -pk=4294967297."}, // refused, not slot 1
        {"host extra", "Invalid command option: extra."},
        {"-proxy=y -proxyServer=p -proxyType=bad", "Missing host parameter."}, // group 100 before 600
        {"-foo", "Missing host parameter."},                                   // and before the check of tokens
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Outcome run = Dravo(c.arguments, dir);
        EXPECT_EQ(run.output, documentedhelp::InFile(documentedhelp::Refusal(c.error))) << "dravo " << c.arguments;
        EXPECT_EQ(run.status, 2) << "dravo " << c.arguments;
    }
}

TEST(CommandLineTest, WarningsPrecedeTheSession)
{
    const struct {
        const char* arguments;
        const char* warnings;
    } cases[] = {
        {"host -proxyServer=p", "Warning: Unreferenced -proxyServer parameter; use only with -proxy=y parameter value.\n"},
        {"host -proxy=n -proxyPort=1 -proxyUsername=u",
         "Warning: Ineffective -proxyPort, and -proxyUsername parameters; cannot be used with -proxy=n parameter value.\n"},
        {"host -pk=2 -noRegistry",
         "Warning: Ineffective -pk parameter; cannot be used with -noRegistry or -keypairFile parameter.\n"},
        {"host -keypairFile=missing.key",
         "Warning: Importing keypair specified with -keypairFile parameter failed: "},
        {"host -dlg -krb -ce -sub=x",
         "Warning: Ineffective -dlg parameter; use only when SSPI/Kerberos 5 host authentication is enabled.\n"
         "Warning: Unreferenced -krb parameter; use with -gma parameter only.\n"
         "Warning: Unreferenced -sub parameter; use with -kbdi parameter only.\n"
         "Warning: Unreferenced -ce parameter; use with -cmd or -cmdFile parameter only.\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Outcome run = Dravo(c.arguments, dir);
        EXPECT_EQ(run.output.rfind(Banner + "\n", 0), 0u) << c.arguments << "\n" << run.output;
        EXPECT_NE(OnOneLine(run.output).find(OnOneLine(c.warnings)), std::string::npos) << c.arguments << "\n"
                                                                                         << run.output;
        EXPECT_NE(run.status, 2) << c.arguments;
    }
}

TEST(CommandLineTest, MissingCommandFileIsAnUnknownError)
{
    TempDir dir;
    const Outcome run = Dravo("host -cmdFile=missing.txt", dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("ERROR: "), std::string::npos) << run.output;
}

} // namespace
