// CmdLine: tokenizing, switches, look-ups, reports and wiping.
#include "foundation/CmdLine.h"

#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the command-line parser from texts and argument vectors, and compares its look-ups,
// reports and wiping with expected results. Table tests run one body over rows of input and
// outcome; the others follow a single parser through several calls. The last argument of the
// look-ups matters throughout: true marks the item as referenced, and the reports raise an error
// for items that were not. Order within a test therefore counts, since an earlier look-up can
// silence a later report.
widestring W(const char16_t* text) { return widestring(text); }

// The texts of all positional parameters, in order.
std::vector<std::u16string> Params(CmdLine& line)
{
    // The return value ends the loop, not the text, so an empty parameter is collected like the
    // others. Passing false leaves the parameters unreferenced.
    std::vector<std::u16string> params;
    widestring param;
    for (uint32_t i = 0; line.GetParam(i, param, false); ++i)
        params.push_back(param);
    return params;
}

// One row: the command line, whether a backslash may escape a quote, and the positional parameters
// expected from it.
struct TokenCase {
    const char16_t* text;
    bool escapes;
    std::vector<std::u16string> params;
};

class CmdLineTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(CmdLineTokens, SplitsIntoParameters)
{
    widestring text = W(GetParam().text);
    // The second argument would zero the caller's text if true; the third is the row's escape
    // mode.
    CmdLine line(text, false, GetParam().escapes);
    EXPECT_EQ(Params(line), GetParam().params);
}

// In the row with two backslashes the first quote is literal, so the blank after b still
// separates. The last quote then opens a group that runs to the end and adds nothing, which leaves
// c.
INSTANTIATE_TEST_SUITE_P(Table, CmdLineTokens, ::testing::Values(
    // a blank inside quotes stays, the quotes go
    TokenCase{u"a \"b c\" d", false, {u"a", u"b c", u"d"}},
    TokenCase{u"a\"b c\"d", false, {u"ab cd"}},
    // tabs separate like blanks; runs of separators give no empty tokens
    TokenCase{u" a\t\tb  ", false, {u"a", u"b"}},
    // two quotes inside quotes are one literal quote
    TokenCase{u"\"x\"\"y\"", false, {u"x\"y"}},
    // an unterminated quote runs to the end
    TokenCase{u"a \"b c", false, {u"a", u"b c"}},
    // an empty quoted section is an empty parameter
    TokenCase{u"a \"\" b", false, {u"a", u"", u"b"}},
    // escapes: a backslash before a quote makes it literal, outside and inside quotes
    TokenCase{u"a\\\"b c", true, {u"a\"b", u"c"}},
    TokenCase{u"\"a\\\" b\"", true, {u"a\" b"}},
    // two backslashes before a quote: one backslash and a literal quote; a later quote still groups
    TokenCase{u"a\\\\\"b c\"", true, {u"a\\\"b", u"c"}},
    // other backslashes stay
    TokenCase{u"c:\\dir\\file x", true, {u"c:\\dir\\file", u"x"}},
    // without escapes the backslash stays and the quote groups
    TokenCase{u"a\\\"b c\"", false, {u"a\\b c"}},
    // a dash alone is a parameter
    TokenCase{u"cmd - x", false, {u"cmd", u"-", u"x"}},
    TokenCase{u"", false, {}}));

TEST(CmdLine, SwitchesSplitAtTheFirstEqualsSign)
{
    // The tokens give a switch a with value b=c, a switch with an empty name and value x, a switch
    // named "q r" whose dash stands inside the quotes, and a plain switch flag.
    widestring text = W(u"cmd -a=b=c -=x \"-q r\" -flag");
    CmdLine line(text, false, false);
    widestring value;
    EXPECT_TRUE(line.GetSwitch(W(u"a"), value, true));
    EXPECT_EQ(value, W(u"b=c"));
    EXPECT_TRUE(line.GetSwitch(W(u""), value, true));
    EXPECT_EQ(value, W(u"x"));
    EXPECT_TRUE(line.HasSwitch(W(u"q r"), true));
    EXPECT_TRUE(line.HasSwitch(W(u"flag"), true));
    // Switch names are compared with case.
    EXPECT_FALSE(line.HasSwitch(W(u"Flag"), true));
    // GetSwitch succeeds only for a switch that carries a value, so the plain flag found by
    // HasSwitch above is refused here.
    EXPECT_FALSE(line.GetSwitch(W(u"flag"), value, true));
    EXPECT_EQ(Params(line), std::vector<std::u16string>{u"cmd"});
}

TEST(CmdLine, LastOccurrenceOfASwitchDecides)
{
    // The later plain -p replaces -p=1 together with its value, so HasSwitch finds it and
    // GetSwitch does not.
    widestring first = W(u"-p=1 -p");
    CmdLine valueThenPlain(first, false, false);
    widestring value;
    EXPECT_TRUE(valueThenPlain.HasSwitch(W(u"p"), false));
    EXPECT_FALSE(valueThenPlain.GetSwitch(W(u"p"), value, false));

    // The reverse order: the value 2 now decides, and HasSwitch refuses because it answers for
    // switches without a value.
    widestring second = W(u"-p -p=2");
    CmdLine plainThenValue(second, false, false);
    EXPECT_FALSE(plainThenValue.HasSwitch(W(u"p"), false));
    EXPECT_TRUE(plainThenValue.GetSwitch(W(u"p"), value, false));
    EXPECT_EQ(value, W(u"2"));
}

TEST(CmdLine, CommandWordIsTheFirstTokenOnlyWhenPositional)
{
    // With a switch in front, get is an ordinary parameter and not a command word, so
    // ThrowInvalidCommand has nothing to name.
    widestring text = W(u"-v get file");
    CmdLine line(text, false, false);
    widestring command;
    EXPECT_FALSE(line.GetCommand(command, true));
    EXPECT_NO_THROW(line.ThrowInvalidCommand());

    widestring typed = W(u"get file");
    CmdLine command2(typed, false, false);
    // Looked up with false, the command word stays unreferenced and ThrowInvalidCommand raises;
    // the look-up with true further down ends that.
    EXPECT_TRUE(command2.GetCommand(command, false));
    EXPECT_EQ(command, W(u"get"));
    try {
        command2.ThrowInvalidCommand();
        // Reached only when nothing was thrown; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const CmdLine::Err& err) {
        EXPECT_STREQ(err.what(), "Invalid command: get.");
    }
    EXPECT_TRUE(command2.GetCommand(command, true));
    EXPECT_NO_THROW(command2.ThrowInvalidCommand());
}

// One row: the switch's value, whether it is accepted, and the number read, which is compared only
// for accepted rows.
struct NumberCase {
    const char16_t* value;
    bool accepted;
    int32_t number;
};

class CmdLineSwitchNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CmdLineSwitchNumber, ReadsSigned32BitOrRefuses)
{
    // The quotes keep leading blanks inside the value: the row with -17 becomes -n="  -17", a
    // single token.
    widestring text = W(u"-n=\"");
    text += GetParam().value;
    text += u'"';
    CmdLine line(text, false, false);
    // A start value that no row expects, so a write by a refused look-up would show.
    int32_t number = -7;
    EXPECT_EQ(line.GetSwitchNumber(W(u"n"), number, true), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(number, GetParam().number);
        EXPECT_NO_THROW(line.CheckUnreferenced(true));
    } else {
        // a refused value stays unreferenced and is reported with the parser's own text
        EXPECT_EQ(number, -7);
        try {
            line.CheckUnreferenced(true);
            FAIL() << "no error";
        } catch (const CmdLine::Err& err) {
            // The message is narrow text, so the expected value is converted to the ANSI code page
            // as well.
            EXPECT_EQ(std::string(err.what()), "Invalid command parameter: -n=" +
                                                   std::string(ToCodePageString(W(GetParam().value), GetACP())) + ".");
        }
    }
}

// Reading stops at the first character that is no digit, so 12abc gives 12, and a value without
// digits gives 0. 4294967297 is 2^32 + 1 and would wrap to 1 if cut to 32 bits. Leading zeros do
// not count towards the range. The lowest number is written as a difference because 2147483648
// alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(Table, CmdLineSwitchNumber, ::testing::Values(
    NumberCase{u"42", true, 42},
    NumberCase{u"  -17", true, -17},
    NumberCase{u"+5", true, 5},
    NumberCase{u"12abc", true, 12},
    NumberCase{u"", true, 0},
    NumberCase{u"x", true, 0},
    NumberCase{u"2147483647", true, 2147483647},
    NumberCase{u"-2147483648", true, -2147483647 - 1},
    NumberCase{u"000000000000000000000000000001", true, 1},
    // outside the signed 32-bit range: refused, never wrapped or saturated
    NumberCase{u"2147483648", false, 0},
    NumberCase{u"-2147483649", false, 0},
    NumberCase{u"4294967297", false, 0},
    NumberCase{u"99999999999999999999999", false, 0}));

// One row: the line, the flag handed to CheckUnreferenced, and the whole message expected from it.
struct ReportCase {
    const char16_t* text;
    bool includeCommand;
    const char* error; // null: no error
};

class CmdLineUnreferenced : public ::testing::TestWithParam<ReportCase> {};

// Each line asks for the command word, parameter 1 and the switch "known".
TEST_P(CmdLineUnreferenced, ReportsWhatNobodyAskedFor)
{
    widestring text = W(GetParam().text);
    CmdLine line(text, false, false);
    widestring ignored;
    // The results of these look-ups are ignored on purpose: in some rows the item does not exist,
    // and only the marking matters. Parameters count from 0, so in "put a b -x" the look-up of
    // index 1 marks a and leaves b to be reported.
    line.GetCommand(ignored, true);
    line.GetParam(1, ignored, true);
    line.HasSwitch(W(u"known"), true);
    if (!GetParam().error) {
        EXPECT_NO_THROW(line.CheckUnreferenced(GetParam().includeCommand));
        return;
    }
    try {
        line.CheckUnreferenced(GetParam().includeCommand);
        FAIL() << "no error";
    } catch (const CmdLine::Err& err) {
        EXPECT_STREQ(err.what(), GetParam().error);
    }
}

// Positional leftovers come before switches, one message per line. In the last row put is no
// command word, because a switch precedes it, and so it is reported as an ordinary parameter.
INSTANTIATE_TEST_SUITE_P(Table, CmdLineUnreferenced, ::testing::Values(
    ReportCase{u"put a -known", false, nullptr},
    ReportCase{u"put a b -x", false, "Invalid command option: b.\nInvalid command parameter: -x."},
    // switches come in name order, with their values
    ReportCase{u"put a -z=1 -known=2 -b", false,
               "Invalid command parameter: -b.\nInvalid command parameter: -known=2.\n"
               "Invalid command parameter: -z=1."},
    // a switch only tested with HasSwitch but given a value stays unreferenced
    ReportCase{u"put a -known=v", false, "Invalid command parameter: -known=v."},
    // a switch first: no command word, so the first parameter is reported unless asked for
    ReportCase{u"-q put a", false, "Invalid command option: put.\nInvalid command parameter: -q."},
    ReportCase{u"-known put a", true, "Invalid command option: put."}));

TEST(CmdLine, CommandWordIsReportedOnlyWhenIncluded)
{
    widestring text = W(u"cmd");
    CmdLine line(text, false, false);
    // The command word was never asked for, yet passing false excuses it; the same parser reports
    // it once true is passed.
    EXPECT_NO_THROW(line.CheckUnreferenced(false));
    try {
        line.CheckUnreferenced(true);
        FAIL() << "no error";
    } catch (const CmdLine::Err& err) {
        EXPECT_STREQ(err.what(), "Invalid command option: cmd.");
    }
}

TEST(CmdLine, HelpRequests)
{
    struct Case {
        const char16_t* text;
        bool help;
    };
    // Both prefixes work, and the request may stand behind other tokens. The word passes in all
    // lower or all upper case but not as Help, and a value, as in -help=1, makes it an ordinary
    // switch.
    const Case cases[] = {
        {u"/?", true}, {u"cmd /h", true}, {u"x /HELP", true}, {u"-?", true}, {u"-help", true}, {u"-H x", true},
        {u"/Help", false}, {u"-help=1", false}, {u"-Help", false}, {u"help", false},
    };
    for (const Case& c : cases) {
        widestring text = W(c.text);
        CmdLine line(text, false, false);
        EXPECT_EQ(line.IsHelpRequested(), c.help) << std::string(ToCodePageString(text, GetACP()));
    }
}

TEST(CmdLine, ArgumentVectorKeepsEntriesWhole)
{
    // The entries are writable arrays rather than literals because the parser zeroes them in
    // place.
    char program[] = "prog";
    char quoted[] = "a \"b\" c";
    char empty[] = "";
    char dash[] = "-o=x y";
    char* argv[] = {program, nullptr, quoted, empty, dash};
    CmdLine line(5, argv, true);
    // Blanks and quotes inside an entry neither split it nor vanish. The null and the empty entry
    // give no parameter, unlike an empty quoted section in a command-line text.
    EXPECT_EQ(Params(line), (std::vector<std::u16string>{u"prog", u"a \"b\" c"}));
    widestring value;
    EXPECT_TRUE(line.GetSwitch(W(u"o"), value, false));
    EXPECT_EQ(value, W(u"x y"));
    const WCHAR* built = nullptr;
    ASSERT_TRUE(line.GetText(built));
    // The text is rebuilt from the entries that were kept, each in quotes and parted by one blank;
    // quotes inside an entry are not escaped.
    EXPECT_EQ(std::u16string(built), u"\"prog\" \"a \"b\" c\" \"-o=x y\"");
    // wiping zeroed the caller's entries
    EXPECT_EQ(program[0], '\0');
    // Index 6 is the c that ends the entry, so this shows that the wiping reaches its last
    // character.
    EXPECT_EQ(quoted[6], '\0');
    EXPECT_EQ(dash[0], '\0');
}

TEST(CmdLine, ArgumentVectorWithSecretsMasksOnlyTheirValues)
{
    char program[] = "prog";
    char host[] = "user@host";
    char password[] = "-pw=s3cret";
    char bare[] = "-pw";
    char other[] = "-pwx=visible";
    char positional[] = "pw=visible";
    char* argv[] = {program, host, bare, password, other, positional};
    // The list holds the switch names whose values are masked in the caller's entries. The plain
    // -pw comes before -pw=s3cret, so the later one decides and its value can be looked up.
    CmdLine line(6, argv, {W(u"pw"), W(u"proxyPassword")});
    widestring value;
    ASSERT_TRUE(line.GetSwitch(W(u"pw"), value, true));
    EXPECT_EQ(value, W(u"s3cret")) << "the parser keeps the value";
    EXPECT_EQ(std::string(program), "prog");
    EXPECT_EQ(std::string(host), "user@host");
    // One asterisk replaces each of the six characters, so name, equals sign and length stay.
    EXPECT_EQ(std::string(password), "-pw=******");
    EXPECT_EQ(std::string(bare), "-pw");
    EXPECT_EQ(std::string(other), "-pwx=visible");
    EXPECT_EQ(std::string(positional), "pw=visible");
    line.Wipe();
    ASSERT_TRUE(line.GetSwitch(W(u"pw"), value, true));
    // The count of 6 is needed: a text read up to its terminating zero would be empty here.
    EXPECT_EQ(value, widestring(std::u16string(6, u'\0').c_str(), 6)) << "its own copies are wiped";
}

TEST(CmdLine, WipeZeroesCallerTextAndKeepsLengths)
{
    WCHAR text[] = u"login  -password=secret";
    CmdLine line(text, true, false);
    // The range covers the whole array, terminating zero included.
    for (WCHAR unit : text)
        EXPECT_EQ(unit, 0);
    // The pointer leads into the parser's own copy. It is read again after Wipe, where it must
    // show the zeros.
    const WCHAR* built = nullptr;
    ASSERT_TRUE(line.GetText(built));
    EXPECT_EQ(std::u16string(built), u"login  -password=secret") << "the text as given";
    widestring value;
    ASSERT_TRUE(line.GetSwitch(W(u"password"), value, true));
    EXPECT_EQ(value, W(u"secret"));
    line.Wipe();
    ASSERT_TRUE(line.GetSwitch(W(u"password"), value, true));
    EXPECT_EQ(value, widestring(std::u16string(6, u'\0').c_str(), 6));
    EXPECT_EQ(built[0], 0) << "the copy of the text is wiped too";
}

TEST(CmdLineNarrow, ParametersAndSwitchesInACodePage)
{
    widestring text(u"tallowin settings.zmk -noBrowse");
    CmdLine commandLine(text, false, false);
    // The preset text shows whether a failed look-up touches its output.
    cpstring out("unchanged", cpstring::UpToZero, 65001);
    EXPECT_TRUE(commandLine.GetParam(1, out, true));
    EXPECT_EQ(std::string(out), "settings.zmk");
    out.assign("unchanged");
    // Switches take no index, so -noBrowse does not count and there is no parameter 2.
    EXPECT_FALSE(commandLine.GetParam(2, out, true));
    EXPECT_EQ(std::string(out), "unchanged");
    EXPECT_TRUE(commandLine.HasSwitch(cpstring("noBrowse", cpstring::UpToZero, 65001), true));
    EXPECT_FALSE(commandLine.HasSwitch(cpstring("createNew", cpstring::UpToZero, 65001), true));
}

} // namespace
