// The description loader, the resolver and the parameter machine with tiny hand-made descriptions,
// and the input sink's cutting of a stream into text runs and instructions.
#include "wembic/InstructionResolver.h"
#include "wembic/ParameterMachine.h"
#include "wembic/QlrException.h"
#include "wembic/TerminalDescription.h"
#include "wembic/TerminalInputSink.h"
#include "wembic/tests/DescriptionBuilder.h"

#include "kernel/message_box.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace std::string_literals;

std::string TempPath(const std::string& tag)
{
    return testing::TempDir() + "wembic_" + std::to_string(getpid()) + "_" + tag + ".wtd";
}

// ESC c, then the state after it is final with instruction 5 (the rows of the example).
DescriptionBuilder EscapeC()
{
    DescriptionBuilder d;
    // Three rows for the states 0, 1 and 2, each ended by 0xff. ESC leads from state 0 to 1, c
    // from 1 to 2, and < marks row 2 as final with the code in the byte after it.
    d.table1 = "(\x1b:\x01)\xff"s + "(c:\x02)\xff"s + "<\x05\xff"s;
    // The second table holds the program rows, one for each state. They are empty here, so no
    // parameter is added and the instruction is logged as i5[].
    d.table2 = "\xff\xff\xff"s;
    return d;
}

// Records what the sink hands on.
class Recorder : public qlr::TerminalTarget {
public:
    void CheckTerminal() override {}
    int outputRaw(const BYTE*& start, const BYTE* stop, const BYTE*) override
    {
        log += "text(" + std::string(reinterpret_cast<const char*>(start), size_t(stop - start)) + ")";
        start = stop;
        return 0;
    }
    void ExecuteInstruction(int code, const qlr::ParameterList& p) override
    {
        log += "i" + std::to_string(code) + "[";
        for (USHORT i = 0; i < p.count; ++i)
            log += (i ? "," : "") + std::to_string(p.values[i]);
        log += "]";
    }
    void ShowErrorInTitle(const char* text) override { log += "title(" + std::string(text) + ")"; }
    std::string log;
};

// Runs streams through a sink built from a description in memory. The recorder is declared before
// the sink that reports to it, so it is destroyed after it.
class Sink : public testing::Test {
protected:
    // Hands over the resolver part alone, without the file's frame. The new sink starts in state 0
    // wherever the old one was, but the log is kept: a test that calls this again clears it
    // itself.
    void Use(const DescriptionBuilder& d)
    {
        const std::string part = d.Resolver();
        m_sink = std::make_unique<qlr::TerminalInputSink>(
            m_recorder, std::make_unique<qlr::InstructionResolver>(std::vector<BYTE>(part.begin(), part.end())));
    }
    void Feed(const std::string& bytes) { m_sink->Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size()); }

    Recorder m_recorder;
    std::unique_ptr<qlr::TerminalInputSink> m_sink;
};

TEST_F(Sink, TextRunThenInstructionInOneOrTwoBlocks)
{
    Use(EscapeC());
    // The literal is cut after \x1b because c and d are hex digits and would otherwise belong to
    // the escape.
    Feed("ab\x1b" "cd");
    EXPECT_EQ(m_recorder.log, "text(ab)i5[]text(d)");
    m_recorder.log.clear();
    Feed("ab\x1b");
    Feed("cd");
    EXPECT_EQ(m_recorder.log, "text(ab)i5[]text(d)");
}

TEST_F(Sink, NulBytesNeverReachTheResolver)
{
    Use(EscapeC());
    Feed("a\0\x1b\0c"s);
    EXPECT_EQ(m_recorder.log, "text(a)i5[]"); // the NUL inside the sequence is absorbed by state 1
}

// A row without a matching alternative keeps the state: bytes are absorbed (their programs run).
TEST_F(Sink, UnmatchedBytesAreAbsorbedUntilOneLeadsOn)
{
    DescriptionBuilder d = EscapeC();
    // State 1 gets a program for whatever byte arrives: push '0', push the byte, subtract, add the
    // result as a parameter. That gives 120 - 48 = 72 for x, 73 for y and 51 for c. The step of c
    // runs the program of the state it leaves, as row 2 is empty.
    d.table2 = "\xff"s + "#(0#-$)\xff"s + "\xff"s;
    Use(d);
    Feed("\x1bxy" "c!");
    EXPECT_EQ(m_recorder.log, "i5[72,73,51]text(!)");
}

TEST_F(Sink, ASequenceFallingBackToStateZeroIsIllegal)
{
    DescriptionBuilder d = EscapeC();
    d.table1 = "(\x1b:\x01)\xff"s + "(c:\x02)(z:\x00)\xff"s + "<\x05\xff"s;
    Use(d);
    Feed("\x1bzq");
    EXPECT_EQ(m_recorder.log, "text(zq)"); // code 3 is ignored; z is read again as text
}

TEST(ParameterMachine, ProgramsOfTheExamples)
{
    qlr::ParameterMachine m;
    m.Run('7', "0#-$)");
    EXPECT_EQ(m.Parameters().count, 1);
    EXPECT_EQ(m.Parameters().values[0], 7);
    // The machine keeps its registers and count between runs, which is how the parameters of a
    // sequence gather: this run fills register 1 because the first left the count at 1.
    m.Run('2', "0#-$)");
    EXPECT_EQ(m.Parameters().values[1], 2);
    m.Run(0, "@)");
    EXPECT_EQ(m.Parameters().count, 0);
    EXPECT_EQ(m.Parameters().values[0], 0);
}

struct ProgramCase {
    const char* name;
    // A byte that is no operation pushes its own value, and a backslash pushes the next byte even
    // if it is one. The type is std::string because programs contain NUL bytes.
    std::string program;
    LONG register0;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class Programs : public testing::TestWithParam<ProgramCase> {};

TEST_P(Programs, LeaveRegisterZero)
{
    // A new machine for each case, so a register that the program never sets reads 0; cases such
    // as ComparisonFails and ChainMatchesNone expect just that.
    qlr::ParameterMachine m;
    // The byte is 5, which is what # pushes. In BitsAndSwap, 5 ^ 6 is the bitwise and, 4; then 3
    // is pushed, the two are swapped and the 4 is dropped, so 3 is stored.
    m.Run(5, GetParam().program);
    EXPECT_EQ(m.Parameters().values[0], GetParam().register0);
}

// A dot enters its body when the value it takes is 0 and otherwise jumps behind the matching ?,
// which repeats the body while its own value is 0. ComparisonMatches computes 7 - 7 = 0 and stores
// 9. On a full stack of fives the pushes are dropped, so the same program computes 5 - 5 and
// stores 9 too. The TopFunction program exchanges bits 0 and 2 of the low three bits and adds 1: 3
// gives 6 + 1 = 7, 0x22 gives 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Programs,
    testing::Values(
        ProgramCase{"Subtract", "\x01\x09-&0)"s, 8},          // x - y, x popped first
        ProgramCase{"Divide", "\x02\x09/&0)"s, 4},
        ProgramCase{"DivisionByZeroGivesZero", "\x00\x09/&0)"s, 0},
        ProgramCase{"RemainderByZeroGivesZero", "\x00\x09%&0)"s, 0},
        ProgramCase{"SmallestByMinusOneWraps", "\x01\x00-\x01"s + [] { std::string d; for (int i = 0; i < 31; ++i) d += "d+"; return d; }() + "/&0)", LONG(0x80000000)},
        ProgramCase{"MultiplyWraps", "\x7f\x7f*d*d*&0)"s, LONG(0x5906fc01)},
        ProgramCase{"BitsAndSwap", "#\x06^\x03s_&0)"s, 3},
        ProgramCase{"EscapedCharacter", "\\.&0)"s, '.'},
        ProgramCase{"StopSkipsTheRest", "#&0!\x09&0)"s, 5},
        ProgramCase{"EmptyStackIsZeroAndTested", "=&0)"s, 1},
        ProgramCase{"RegisterPastTheLastIsRefused", "\x09&32\x07&0)"s, 7},
        ProgramCase{"LoopRepeatsWhileTheTestIsZero", "\x00\x00.\x01+d\x04^?&0)"s, 4},
        ProgramCase{"EndlessLoopIsCutOff", "\x00.\x00?\x04&0)"s, 0},
        ProgramCase{"UnmatchedLoopEndsTheProgram", "\x04&0.\x09&0)"s, 4},
        // Runs that are done at once where that gives the same: digits, comparisons, at the stack's edges.
        ProgramCase{"DigitOnAValue", "\x03\\0#-s\\\x0a*+&0)"s, 3 * 10 + 5 - 48},
        ProgramCase{"DigitOnAnEmptyStack", "\\0#-s\\\x0a*+&0)"s, 5 - 48},
        ProgramCase{"ComparisonMatches", "\x07" "d\\\x07s-.\x09&0\x01?)"s, 9},
        ProgramCase{"ComparisonFails", "\x06" "d\\\x07s-.\x09&0\x01?)"s, 0},
        ProgramCase{"ComparisonOnAFullStackDropsItsPushes", std::string(256, '#') + "d\\\x07s-.\x09&0\x01?)", 9},
        ProgramCase{"StackClearedAtOnce", "\x05\x06\x07=._=?=&0)"s, 1},
        ProgramCase{"StackClearOnAFullStackEndsAtItsTop", std::string(256, '#') + "=._=?=&0)", 0}, // the push is dropped
        // A run of stack operations on the top value alone, for a top with a result and beyond.
        ProgramCase{"TopFunctionOfASmallValue", "\x03" "d\x01^\x04*sd\x02^s\x04^\x04s/++\x01+&0)"s, 7},
        ProgramCase{"TopFunctionOfALargeValue", "\x22" "d\x01^\x04*sd\x02^s\x04^\x04s/++\x01+&0)"s, 3},
        ProgramCase{"TopFunctionOnAnEmptyStack", "d\x01^\x04*sd\x02^s\x04^\x04s/++\x01+&0)"s, 1},
        ProgramCase{"TopFunctionOnAFullStackDropsItsPushes", std::string(255, '\x03') + "\x02" "d\x01^\x04*sd\x02^s\x04^\x04s/++\x01+&0)", 7},
        ProgramCase{"MaskedComparison", "Ad\\>s-\\\x07~^.\x09&0\x01?)"s, 9}, // 65 - 62 lies in [0, 8)
        ProgramCase{"SubtractedValue", "\x09\x03s-&0)"s, 6},
        ProgramCase{"SubtractedValueOnAnEmptyStack", "\x03s-&0)"s, -3},
        ProgramCase{"SubtractedValueOnAFullStackDropsItsPush", std::string(256, '\x09') + "\x03s-&0)", 0},
        // A chain of comparisons of one top value, each failing on to the next: taken at once for
        // a small value, one by one for a large one.
        ProgramCase{"ChainMatchesItsSecond", "\x05" "d\x04s-.\x01&0\x01?" "d\x05s-.\x02&0\x01?" "d\xc8s-.\x03&0\x01?_)"s, 2},
        ProgramCase{"ChainMatchesNone", "\x06" "d\x04s-.\x01&0\x01?" "d\x05s-.\x02&0\x01?" "d\xc8s-.\x03&0\x01?_)"s, 0},
        ProgramCase{"ChainMatchesALargeValue", "\xc8" "d\x04s-.\x01&0\x01?" "d\x05s-.\x02&0\x01?" "d\xc8s-.\x03&0\x01?_)"s, 3},
        ProgramCase{"ChainOfMaskedComparisons", "\x28" "d\x1es-\x07~^.\x01&0\x01?" "d\x28s-\x07~^.\x02&0\x01?_)"s, 2}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

// The program that starts every escape empties the registers and the stack, except on a full
// stack, where its first push is dropped and the loop stops at the top value.
TEST(ParameterMachine, EscapeStartClearsRegistersAndStack)
{
    for (const size_t depth : {size_t(3), qlr::ParameterMachine::kMaxDepth}) {
        qlr::ParameterMachine m;
        // Register 0 is set to 7 so that its clearing can be seen. The byte 1 fills the stack with
        // values other than 0, on which the dot in the next program jumps behind the ?.
        m.Run(1, "\x07&0" + std::string(depth, '#') + ")");
        m.Run(0, "@=._=?)");
        EXPECT_EQ(m.Parameters().values[0], 0);
        size_t left = 0;
        for (; !m.IsEmpty(); ++left)
            m.Pop();
        // On the full stack = pushes nothing and the dot takes the top value, a 1, instead: one
        // value is gone and the loop is skipped.
        EXPECT_EQ(left, depth == qlr::ParameterMachine::kMaxDepth ? depth - 1 : 0);
    }
}

TEST(ParameterMachine, StackAndRegistersAreBounded)
{
    qlr::ParameterMachine m;
    m.Run(1, std::string(5000, '#') + ")");
    int depth = 0;
    while (!m.IsEmpty()) {
        m.Pop();
        ++depth;
    }
    EXPECT_EQ(depth, int(qlr::ParameterMachine::kMaxDepth));
    // The stack is empty by now, so each $ takes 0 from it; only the first 32 of the 40 are
    // counted.
    m.Run(1, std::string(40, '$') + ")");
    EXPECT_EQ(m.Parameters().count, 32);
}

struct MalformedCase {
    const char* name;
    void (*damage)(DescriptionBuilder&);
    const char* reason;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class Malformed : public testing::TestWithParam<MalformedCase> {};

// What the loader refuses: the file's frame and the resolver part's offsets, nothing inside them.
TEST_P(Malformed, IsRefusedWithItsReason)
{
    DescriptionBuilder d = EscapeC();
    GetParam().damage(d);
    const std::string path = TempPath(GetParam().name);
    // The case goes through a file because the frame, with its magic number and name, isn't in the
    // resolver part that Use hands over.
    d.Write(path);
    try {
        qlr::InstructionResolver resolver(path);
        ADD_FAILURE() << "accepted";
    } catch (const qlr::IRsException& error) {
        EXPECT_EQ(error.what(), "InstructionResolver:\nCan't use appropriate terminal description file.\nReason: "s +
                                    GetParam().reason);
    }
    unlink(path.c_str());
}

const char kStructure[] = "incorrect file structure";

// The cases that set raw replace the built bytes as a whole. SecondTableBeyondThePart counts back
// from the file's end to the resolver part and changes the byte at offset 2 in it.
INSTANTIATE_TEST_SUITE_P(
    Table, Malformed,
    testing::Values(
        MalformedCase{"WrongMagic", [](DescriptionBuilder& d) { d.magic = 0xABCDEFAE; }, "file has got incorrect magic number"},
        MalformedCase{"FirstTableNotAtFour", [](DescriptionBuilder& d) { d.firstTable = 6; }, kStructure},
        MalformedCase{"SecondTableBeyondThePart", [](DescriptionBuilder& d) { d.raw = d.Bytes(); d.raw[d.raw.size() - d.Resolver().size() + 2] = char(0x70); }, kStructure},
        MalformedCase{"BlockBeyondTheFile", [](DescriptionBuilder& d) { d.raw = d.Bytes(); d.raw[d.name.size() + 8] = char(0x7F); }, kStructure},
        MalformedCase{"NameWithoutEnd", [](DescriptionBuilder& d) { d.raw = "name"; }, kStructure},
        MalformedCase{"CutInTheHeader", [](DescriptionBuilder& d) { d.raw = d.Bytes().substr(0, 9); }, kStructure}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(Description, TheResolverDoesNotLookAtTheHeaderSizeOrTheBlock)
{
    DescriptionBuilder d = EscapeC();
    d.headerSize = 9;
    d.block.resize(0x40);
    const std::string path = TempPath("lenient");
    d.Write(path);
    EXPECT_NO_THROW(qlr::InstructionResolver resolver(path));
    unlink(path.c_str());
}

// A fault of the tables is met when a step needs the row: code 1 shows the box, code 2 is ignored,
// and the walk goes on at the byte the step was offered.
struct FaultCase {
    const char* name;
    void (*damage)(DescriptionBuilder&);
    std::string bytes;
    const char* log;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// The message box backend is a plain function without a context argument, so it reaches the
// recorder's log through this pointer. Boxes and sink output land in one string, which also checks
// their order.
std::string* g_boxLog = nullptr;

// Returns the button it is given at once, so no test waits for a click. Narrowing the caption to
// char suits ASCII text.
int RecordBox(HWND, std::u16string_view, std::u16string_view caption, UINT, int button)
{
    *g_boxLog += "box(" + std::string(caption.begin(), caption.end()) + ")";
    return button;
}

class TableFault : public Sink, public testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override
    {
        g_boxLog = &m_recorder.log;
        m_previous = platform::SetMessageBoxBackend(RecordBox);
    }
    // The backend is put back before the fixture is destroyed, because g_boxLog points into its
    // recorder.
    void TearDown() override { platform::SetMessageBoxBackend(m_previous); }

    platform::MessageBoxBackend m_previous = nullptr;
};

TEST_P(TableFault, IsReportedWhenReached)
{
    DescriptionBuilder d = EscapeC();
    GetParam().damage(d);
    Use(d);
    const std::string& bytes = GetParam().bytes;
    Feed(bytes);
    EXPECT_EQ(m_recorder.log, GetParam().log);
    for (size_t split = 1; split < bytes.size(); ++split) { // the same across two blocks
        m_recorder.log.clear();
        // A new sink for each split, so a walk that an earlier round left unfinished can't change
        // this one.
        Use(d);
        Feed(bytes.substr(0, split));
        Feed(bytes.substr(split));
        EXPECT_EQ(m_recorder.log, GetParam().log) << "split after " << split;
    }
}

// MalformedPastTheMatchingAlternative shows that a row is read only as far as needed: c matches
// before the broken (d; and gives i5, while d runs into it, shows the box and is read again as
// text. In TransitionToAStateWithoutRows c is already used up when state 9 turns out to have no
// row; in StateWithoutProgramRow the step of c itself fails, so c comes back as text. Code 230 is
// above 127 and must be read as an unsigned byte.
INSTANTIATE_TEST_SUITE_P(
    Table, TableFault,
    testing::Values(
        FaultCase{"RowWithoutTerminatorRunsToTheTableEnd", [](DescriptionBuilder& d) { d.table1.pop_back(); }, "a\x1b" "cd", "text(a)i5[]text(d)"},
        FaultCase{"MalformedPastTheMatchingAlternative", [](DescriptionBuilder& d) { d.table1 = "(\x1b:\x01)\xff"s + "(c:\x02)(d;\xff"s + "<\x05\xff"s; }, "\x1b" "c\x1b" "d", "i5[]box(Lantry Error)text(d)"},
        FaultCase{"MalformedGroundRow", [](DescriptionBuilder& d) { d.table1[2] = ';'; }, "ab", "box(Lantry Error)box(Lantry Error)"},
        FaultCase{"FinalRowWithoutCode", [](DescriptionBuilder& d) { d.table1 = "(\x1b:\x01)\xff"s + "(c:\x02)\xff"s + "<\xff"s; }, "\x1b" "cd", "box(Lantry Error)text(d)"},
        FaultCase{"TransitionToAStateWithoutRows", [](DescriptionBuilder& d) { d.table1[d.table1.find("(c:") + 3] = 9; }, "\x1b" "cd", "text(d)"},
        FaultCase{"StateWithoutProgramRow", [](DescriptionBuilder& d) { d.table2 = "\xff"; }, "\x1b" "c", "text(c)"},
        FaultCase{"ProgramWithoutEnd", [](DescriptionBuilder& d) { d.table2 = "\xff(c:0#-$\xff\xff"; }, "\x1b" "c", "box(Lantry Error)text(c)"},
        FaultCase{"ProgramOver1023Bytes", [](DescriptionBuilder& d) { d.table2 = "#(" + std::string(1024, '#') + ")\xff\xff\xff"; }, "a", "box(Lantry Error)"},
        FaultCase{"InstructionCodeOf230", [](DescriptionBuilder& d) { d.table1[d.table1.size() - 2] = char(230); }, "\x1b" "c", "i230[]"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(Description, MissingFileGivesTheFileErrorText)
{
    try {
        qlr::InstructionResolver resolver(TempPath("missing"));
        ADD_FAILURE() << "accepted";
    } catch (const qlr::IRsException& error) {
        EXPECT_NE(std::string(error.what()).find("Reason: CreateFileA"), std::string::npos) << error.what();
    }
}

TEST(Description, TheCompiledXtermDescriptionLoads)
{
    qlr::TerminalDescription description;
    std::string reason;
    ASSERT_TRUE(qlr::ReadTerminalDescription(WEMBIC_XTERM, description, reason)) << reason;
    EXPECT_EQ(description.name, "xterm");
}

} // namespace

namespace {

// Text joined, instructions with their first registers whatever the count.
class RegisterRecorder : public Recorder {
public:
    // Text goes in without the brackets of Recorder: bytewise feeding can hand over ab as two
    // runs, and text(a)text(b) would differ from text(ab).
    int outputRaw(const BYTE*& start, const BYTE* stop, const BYTE*) override
    {
        log.append(reinterpret_cast<const char*>(start), size_t(stop - start));
        start = stop;
        return 0;
    }
    void ExecuteInstruction(int code, const qlr::ParameterList& p) override
    {
        log += "<" + std::to_string(code) + ":" + std::to_string(p.values[0]) + "," + std::to_string(p.values[1]) + ">";
    }
};

// The xterm description: a stream fed a byte at a time gives the same items as in one block.
TEST(XtermSink, BytewiseFeedingGivesTheSameItems)
{
    const std::string stream = "ab\x1b[1;31;44mc\x1b[12;34H\x1b]0;title\x07\x1b[?1049h\x1b[5n\xc3\xa9\x1b[2J";
    const auto items = [&](size_t chunk) {
        RegisterRecorder recorder;
        qlr::TerminalInputSink sink(recorder, std::make_unique<qlr::InstructionResolver>(WEMBIC_XTERM));
        for (size_t at = 0; at < stream.size(); at += chunk)
            sink.Put(reinterpret_cast<const CryptoPP::byte*>(stream.data() + at), std::min(chunk, stream.size() - at));
        return recorder.log;
    };
    const std::string whole = items(stream.size());
    // Keeps two equal but empty results from passing: row 12 and column 34 must arrive as 11 and
    // 33 with code 10.
    EXPECT_NE(whole.find("<10:11,33>"), std::string::npos) << whole; // cursor_address, 0-based
    for (size_t chunk : {1, 2, 3, 7})
        EXPECT_EQ(items(chunk), whole) << chunk;
}

} // namespace
