// Hostile byte streams through the sink into the emulator (xterm description, in-memory console):
// overlong and unterminated sequences, thousands of parameters, huge counts. Each stream is fed in
// one block and in frames of 512 and of 3 bytes; the screens must agree cell by cell, and what the
// sink holds back stays bounded.
#include "wembic/tests/TerminalFixture.h"

#include <fstream>
#include <unistd.h>

namespace {

std::string Times(const std::string& piece, size_t n)
{
    std::string out;
    out.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += piece;
    return out;
}

struct HostileCase {
    const char* name;
    std::string bytes;
    const char* screen; // rows joined by "|", trailing empty rows dropped
    const char* cursor;
    WORD lastAttribute; // of the cell left of the cursor
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileStream : public TerminalFixture, public testing::WithParamInterface<HostileCase> {
protected:
    void FeedInFrames(const std::string& bytes, size_t frame)
    {
        for (size_t at = 0; at < bytes.size(); at += frame) {
            Feed(bytes.substr(at, frame));
            ASSERT_LE(m_sink->HeldBytes(), 3u) << "at " << at;
        }
    }
    // Every cell of the screen: character and attribute.
    std::vector<std::pair<WCHAR, WORD>> Cells()
    {
        std::vector<CHAR_INFO> cells(size_t(kColumns) * kRows);
        const SHORT top = m_emulator->OriginRow();
        SMALL_RECT region{0, top, SHORT(kColumns - 1), SHORT(top + kRows - 1)};
        ReadConsoleOutputW(m_emulator->ActiveOutput(), cells.data(), {kColumns, kRows}, {0, 0}, &region);
        std::vector<std::pair<WCHAR, WORD>> out;
        for (const CHAR_INFO& cell : cells)
            out.emplace_back(cell.Char.UnicodeChar, cell.Attributes);
        return out;
    }
    // Starts again on a fresh screen.
    void Restart()
    {
        TearDown();
        m_sent.clear();
        Start(WEMBIC_XTERM);
    }
};

TEST_P(HostileStream, LeavesTheScreenAsATerminalWould)
{
    const HostileCase& c = GetParam();
    Feed(c.bytes);
    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(Cursor(), c.cursor);
    const COORD cursor = m_emulator->Cursor();
    EXPECT_EQ(Attribute(std::max(cursor.X - 1, 0), cursor.Y), c.lastAttribute);
    const auto whole = Cells();
    for (size_t frame : {512u, 3u}) {
        Restart();
        FeedInFrames(c.bytes, frame);
        EXPECT_EQ(Cells(), whole) << "frames of " << frame;
        EXPECT_EQ(Cursor(), c.cursor) << "frames of " << frame;
    }
}

constexpr WORD kPlain = 7;
constexpr WORD kBold = 15;

INSTANTIATE_TEST_SUITE_P(
    Xterm, HostileStream,
    testing::Values(
        HostileCase{"ThousandsOfParametersWithoutAFinalByte", "A\x1b[" + Times("1;", 3000) + "HB", "AB", "2,0", kPlain},
        HostileCase{"ParametersPastTheCapThenAnAttribute", "\x1b[" + Times("1;", 3000) + "1mX", "X", "1,0", kPlain},
        HostileCase{"ASequenceOfExactlyTheCapIsCarriedOut", "\x1b[" + Times("0;", 2046) + "1mR", "R", "1,0", kBold},
        HostileCase{"OneByteMoreIsDiscarded", "\x1b[" + Times("0;", 2047) + "1mR", "R", "1,0", kPlain},
        HostileCase{"TwoHundredKilobytesOfParameters", "A\x1b[" + Times("1;", 100000) + "HB", "AB", "2,0", kPlain},
        HostileCase{"FortyLeadingZeros", "\x1b[" + Times("0", 40) + "3;" + Times("0", 40) + "5Hx", "||    x", "5,2", kPlain},
        HostileCase{"FortyZerosAreZero", "ab\x1b[" + Times("0", 40) + "Dx", "ax", "2,0", kPlain},
        HostileCase{"CountsBeyond32BitsWrap", "abc\x1b[4294967298Dx\x1b[4294967295Cy", "axy", "3,0", kPlain},
        HostileCase{"NegativeAfterWrappingMovesNothing", "ab\x1b[2147483648Dx", "abx", "3,0", kPlain},
        HostileCase{"HugeCountsAreClipped", "\x1b[99999999999999999999;99999Hx\x1b[99999999Ay", "                   y|||||||||                   x", "19,0", kPlain},
        HostileCase{"IntermediatesPastTheCap", "a\x1b[" + Times(" ", 6000) + "qb", "ab", "2,0", kPlain},
        HostileCase{"OscPastTheCapEndedByBell", "a\x1b]0;" + Times("t", 10000) + "\x07" "b", "ab", "2,0", kPlain},
        HostileCase{"OscPastTheCapEndedByStringTerminator", "a\x1b]2;" + Times("t", 10000) + "\x1b\\b", "ab", "2,0", kPlain},
        HostileCase{"DcsPastTheCap", "a\x1bP1$r" + Times("q", 10000) + "\x1b\\b", "ab", "2,0", kPlain},
        HostileCase{"UnterminatedOscAtTheEnd", "a\x1b]0;" + Times("t", 10000), "a", "1,0", kPlain},
        HostileCase{"UnterminatedCsiAtTheEnd", "a\x1b[" + Times("1;", 5000), "a", "1,0", kPlain},
        HostileCase{"UnterminatedDcsAtTheEnd", "a\x1bP" + Times("q", 5000) + "\x1b", "a", "1,0", kPlain}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Resident memory of the process, from /proc.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

using HostileMemory = TerminalFixture;

// Sixteen megabytes of each unterminated kind in frames of 4096 bytes: nothing is held back and
// the process does not grow with the stream.
TEST_F(HostileMemory, UnterminatedSequencesHoldNothing)
{
    const std::string frame = Times("1;", 2048);
    const long before = ResidentBytes();
    for (const char* lead : {"\x1b[", "\x1b]0;", "\x1bP"}) {
        Feed(lead);
        for (int i = 0; i < 4096; ++i) {
            Feed(frame);
            ASSERT_EQ(m_sink->HeldBytes(), 0u);
        }
        Feed(std::string(lead)[1] == '[' ? "H" : "\x1b\\");
    }
    EXPECT_LT(ResidentBytes() - before, 8L << 20);
    Feed("z");
    EXPECT_EQ(Screen(), "z");
}

} // namespace
