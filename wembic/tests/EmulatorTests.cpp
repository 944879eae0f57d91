// The emulator with the xterm description on the in-memory console: byte streams in, screen,
// cursor, scroll-back, attributes and replies out.
#include "wembic/QlrException.h"
#include "wembic/tests/DescriptionBuilder.h"
#include "wembic/tests/TerminalFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <utility>

namespace {

// One row of the parameterized screen tests, used by both EmulatorScreen and RegionScreen. Screen
// and cursor positions are read after all the bytes have gone in, and the cursor is written as
// column,row counted from 0: "ab\r\ncd" gives the rows "ab|cd" and the cursor "2,1". The bytes are
// a plain C string, so a case cannot carry a NUL.
struct ScreenCase {
    const char* name;
    const char* bytes;
    const char* screen; // rows joined by "|", trailing empty rows dropped
    const char* cursor;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenCase. Without it a failing case would be printed as the raw bytes of its four pointers.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// Two instantiations, Xterm and Modes, share this fixture. Their prefixes keep the test names
// apart, while the case names must be unique within one instantiation and hold only letters and
// digits (or underscores), since they become part of the test name.
class EmulatorScreen : public TerminalFixture, public testing::WithParamInterface<ScreenCase> {};

// googletest makes a new fixture object for each case, so a case may end with a mode still set, as
// the insert and no-wrap ones do.
TEST_P(EmulatorScreen, ShowsTheBytes)
{
    const ScreenCase& c = GetParam();
    Feed(c.bytes);
    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(Cursor(), c.cursor);
}

// The expected rows follow from a screen of 20 columns and 10 rows. In TabStopsEveryEight x lands
// in column 8 and y in column 16, then the third tab finds no stop and z follows in column 17. In
// ScrollRegionLineFeedKeepsTheColumn each line feed scrolls rows 1 and 2, so a is lost and b and c
// step right. Literals are split where a hex digit follows a hex escape, as in "\x80" "b", because
// the escape would otherwise take that digit in.
INSTANTIATE_TEST_SUITE_P(
    Xterm, EmulatorScreen,
    testing::Values(
        ScreenCase{"PlainText", "ab\r\ncd", "ab|cd", "2,1"},
        ScreenCase{"CursorAddress", "\x1b[3;5Hx", "||    x", "5,2"},
        ScreenCase{"CursorAddressClampsBothWays", "\x1b[30;99Hx\x1b[0;0Hy", "y|||||||||                   x", "1,0"},
        ScreenCase{"CursorMotionClamps", "\x1b[5;5H\x1b[99A\x1b[99D\x1b[2B\x1b[3Cz", "||   z", "4,2"},
        ScreenCase{"EraseToEndOfLineAndScreen", "abcdef\r\nghijkl\x1b[1;3H\x1b[K\x1b[2;2H\x1b[J", "ab|g", "1,1"},
        ScreenCase{"EraseStartOfLine", "abcdef\x1b[1;3H\x1b[1K", "   def", "2,0"},
        ScreenCase{"InsertAndDeleteCharacters", "abcdef\x1b[1;2H\x1b[2@\x1b[1;6H\x1b[1P", "a  bcef", "5,0"},
        ScreenCase{"EraseCharacters", "abcdef\x1b[1;2H\x1b[3X", "a   ef", "1,0"},
        ScreenCase{"InsertAndDeleteLines", "1\r\n2\r\n3\x1b[2;1H\x1b[L\x1b[4;1H\x1b[M", "1||2", "0,3"},
        ScreenCase{"ScrollRegionLineFeedKeepsTheColumn", "\x1b[2;3r\x1b[3;1Ha\nb\nc", "| b|  c", "3,2"},
        ScreenCase{"ScrollRegionResetByEmptyParameters", "\x1b[2;3r\x1b[r\x1b[10;1Hz\n", "||||||||z", "1,9"},
        ScreenCase{"ReverseIndexAtTheTop", "a\x1bMb", " b|a", "2,0"},
        // No stop right of column 17: the tab does not move.
        ScreenCase{"TabStopsEveryEight", "\tx\ty\tz", "        x       yz", "18,0"},
        ScreenCase{"TabStopClearedAndSet", "\x1b[3g\x1b[1;4H\x1bH\r\tx", "   x", "4,0"},
        ScreenCase{"BackTab", "\x1b[1;18H\x1b[Z\x1b[Zx", "        x", "9,0"},
        ScreenCase{"SaveAndRestoreCursor", "\x1b[3;3H\x1b" "7\x1b[H\x1b" "8x", "||  x", "3,2"},
        ScreenCase{"AutoWrap", "abcdefghijklmnopqrstUV", "abcdefghijklmnopqrst|UV", "2,1"},
        ScreenCase{"NoWrapWithAutoWrapOff", "\x1b[?7labcdefghijklmnopqrstUV", "abcdefghijklmnopqrsV", "19,0"},
        // A character of more than one byte among plain ones, at the row's end and past it.
        ScreenCase{"WrapAfterAWideCodedLast", "abcdefghijklmnopqrs\xc3\xa9UV", "abcdefghijklmnopqrs\u00e9|UV", "2,1"},
        ScreenCase{"NoWrapOverwritesTheLastWithEach", "\x1b[?7labcdefghijklmnopqrs\xc3\xa9tu\xc3\xa9", "abcdefghijklmnopqrs\u00e9", "19,0"},
        ScreenCase{"InsertMode", "abc\x1b[1;1H\x1b[4hXY\x1b[4lZ", "XYZbc", "3,0"},
        ScreenCase{"LineDrawing", "\x1b(0lqk\x1b(Bx", "\u250c\u2500\u2510x", "4,0"},
        ScreenCase{"ShiftOutInvokesG1", "\x0eq\x0fq", "\u2500q", "2,0"},
        ScreenCase{"Utf8", "\xc3\xa9\xe2\x82\xac", "\u00e9\u20ac", "2,0"},
        // Beyond U+FFFF a cell holds U+FFFD: in both cells of a wide character, which takes two columns.
        ScreenCase{"FourByteUtf8ShowsReplacementAndGoesOn", "a\xf0\x9f\x98\x80" "b", "a\ufffd\ufffd" "b", "4,0"},
        // Wide characters take two cells (both holding the character), as the peer counts them.
        ScreenCase{"WideCharactersTakeTwoCells", "A\xe6\x97\xa5\xe6\x9c\xac" "B", "A\u65e5\u65e5\u672c\u672c" "B", "6,0"},
        ScreenCase{"WideCharacterWrapsFromTheLastColumn", "abcdefghijklmnopqrs\xe6\x97\xa5", "abcdefghijklmnopqrs|\u65e5\u65e5", "2,1"},
        ScreenCase{"WideCharacterWithoutRoomOrWrapIsDropped", "\x1b[?7labcdefghijklmnopqrs\xe6\x97\xa5", "abcdefghijklmnopqrs", "19,0"},
        ScreenCase{"OverwrittenHalfTakesTheOtherWithIt", "\xe6\x97\xa5\xe6\x9c\xac\x1b[1;2Hx\x1b[1;4Hy", " x y", "4,0"},
        ScreenCase{"ErasedHalfTakesTheOtherWithIt", "ab\xe6\x97\xa5\xe6\x9c\xac\x1b[1;4H\x1b[K", "ab", "3,0"},
        ScreenCase{"WideCharacterInInsertMode", "abc\x1b[1;1H\x1b[4h\xe6\x97\xa5\x1b[4l", "\u65e5\u65e5" "abc", "2,0"},
        ScreenCase{"ZeroWidthCharacterTakesNoColumn", "e\xcc\x81x", "ex", "2,0"},
        ScreenCase{"OscTitleIsSwallowed", "\x1b]0;title\x07" "a\x1b]2;x\x1b\\b", "ab", "2,0"},
        ScreenCase{"UnknownSequencesAreSwallowed", "\x1b[>4;2m\x1b[?2004h\x1b[22;0;0t\x1b[!pa", "a", "1,0"},
        ScreenCase{"RepeatCharacter", "ab\x1b[3b", "abbbb", "2,0"}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// Set and reset mode sequences apply every number they carry, in any order.
INSTANTIATE_TEST_SUITE_P(
    Modes, EmulatorScreen,
    testing::Values(
        ScreenCase{"AnsiInsertAndNewlineSet", "abc\x1b[1;1H\x1b[4;20hX\nY", "Xabc|Y", "1,1"},
        ScreenCase{"AnsiNewlineAndInsertSet", "abc\x1b[1;1H\x1b[20;4hX\nY", "Xabc|Y", "1,1"},
        ScreenCase{"AnsiInsertAndNewlineReset", "\x1b[4;20h\x1b[4;20labc\x1b[1;1HX\nY", "Xbc| Y", "2,1"},
        ScreenCase{"AnsiUnknownNumberBetween", "abc\x1b[1;1H\x1b[4;99;20hX\nY", "Xabc|Y", "1,1"},
        ScreenCase{"PrivateWrapResetBeforeTheLast", "\x1b[?7;1labcdefghijklmnopqrstUV", "abcdefghijklmnopqrsV", "19,0"},
        ScreenCase{"PrivateWrapSetBeforeTheLast", "\x1b[?7;1l\x1b[?7;1habcdefghijklmnopqrstUV", "abcdefghijklmnopqrst|UV", "2,1"}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// Rows 0 to 9 numbered, then the scroll region set to rows 3 to 6 (2 to 5 from 0), which stays set
// while the bytes of the case run.
class RegionScreen : public TerminalFixture, public testing::WithParamInterface<ScreenCase> {};

// The bytes of a case run on a full screen, so a line that moves where it should not shows up as a
// missing or misplaced digit.
TEST_P(RegionScreen, MovesOnlyTheRegion)
{
    const ScreenCase& c = GetParam();
    // No newline follows the 9, as it would scroll the full screen before the case starts. Each
    // case begins with its own cursor address, so nothing depends on where setting the region
    // leaves the cursor.
    Feed("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\x1b[3;6r");
    Feed(c.bytes);
    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(Cursor(), c.cursor);
    EXPECT_EQ(m_emulator->ScrollRegion(), std::make_pair(2, 5));
    EXPECT_EQ(m_emulator->OriginRow(), 0); // a region scrolls inside the screen, never into the scroll-back
}

// Lines pushed over an edge of the region are lost, and the rows outside it stay. In
// TextWrapsAtTheRegionBottom X fills the last column of row 5, then Y wraps: rows 2 to 5 move up,
// the 2 disappears and YZ starts the emptied row 5. Counts past the bottom stop there: nine
// deletions from row 3 empty only rows 3 to 5.
INSTANTIATE_TEST_SUITE_P(
    Xterm, RegionScreen,
    testing::Values(
        ScreenCase{"ReverseIndexAtTheRegionTopScrollsItDown", "\x1b[3;2H\x1bM\x1bMx", "0|1| x||2|3|6|7|8|9", "2,2"},
        ScreenCase{"ReverseIndexInsideTheRegionMovesUp", "\x1b[5;1H\x1bMx", "0|1|2|x|4|5|6|7|8|9", "1,3"},
        ScreenCase{"ReverseIndexAboveTheRegionMovesUp", "\x1b[2;1H\x1bMx", "x|1|2|3|4|5|6|7|8|9", "1,0"},
        ScreenCase{"InsertLineInsideTheRegion", "\x1b[4;1H\x1b[Lx", "0|1|2|x|3|4|6|7|8|9", "1,3"},
        ScreenCase{"InsertLinesPastTheRegionBottom", "\x1b[5;1H\x1b[9L", "0|1|2|3|||6|7|8|9", "0,4"},
        ScreenCase{"DeleteLineInsideTheRegion", "\x1b[4;1H\x1b[Mx", "0|1|2|x|5||6|7|8|9", "1,3"},
        ScreenCase{"DeleteLinesPastTheRegionBottom", "\x1b[4;1H\x1b[9M", "0|1|2||||6|7|8|9", "0,3"},
        ScreenCase{"TextWrapsAtTheRegionBottom", "\x1b[6;20HXYZ", "0|1|3|4|5                  X|YZ|6|7|8|9", "2,5"},
        // The last screen row counts as a bottom too: an index there scrolls the region.
        ScreenCase{"LineFeedOnTheLastRowBelowTheRegionScrollsIt", "\x1b[9;1H\n\nx", "0|1|3|4|5||6|7|8|x", "1,9"}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

} // namespace

namespace {

using qlr::ParameterList;

// Builds the parameters for a direct ExecuteInstruction call, which skips the sink and the
// resolver. `count` tells an empty list from one holding a zero, and the values given must fit in
// the list's array, since the copy checks no bound.
ParameterList Parameters(std::initializer_list<LONG> values)
{
    ParameterList list;
    std::copy(values.begin(), values.end(), list.values.begin());
    list.count = USHORT(values.size());
    return list;
}

using Emulator = TerminalFixture;

TEST_F(Emulator, AttributesFromSelectGraphicRendition)
{
    Feed("\x1b[1;31;44mA\x1b[0mB\x1b[7mC\x1b[27mD\x1b[92mE\x1b[39;49mF");
    EXPECT_EQ(Attribute(0, 0), FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
    EXPECT_EQ(Attribute(1, 0), 7);
    EXPECT_EQ(Attribute(2, 0), BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE);
    EXPECT_EQ(Attribute(3, 0), 7);
    EXPECT_EQ(Attribute(4, 0), FOREGROUND_GREEN | FOREGROUND_INTENSITY);
    // 39 and 49 put back only the default colours; the intensity that 92 switched on stays, so F
    // has attribute 15 and not 7.
    EXPECT_EQ(Attribute(5, 0), FOREGROUND_INTENSITY | 7);
}

// Hidden text is drawn in its background colour; of hide and show in one sequence the later holds.
TEST_F(Emulator, HideAndShowInOneSequence)
{
    Feed("\x1b[44m\x1b[8;28mA\x1b[28;8mB");
    EXPECT_EQ(Attribute(0, 0), BACKGROUND_BLUE | 7);
    // With 8 as the later number the foreground takes the blue of the background, 0x11; with 28
    // later, A keeps the usual grey on blue, 0x17.
    EXPECT_EQ(Attribute(1, 0), BACKGROUND_BLUE | FOREGROUND_BLUE);
}

TEST_F(Emulator, LinesScrolledOffTheTopStayInTheScrollBack)
{
    for (int i = 0; i < 12; ++i)
        Feed("L" + std::to_string(i) + "\r\n");
    // Twelve lines and the empty one after the last newline make 13 rows. The screen shows ten of
    // them, so it starts at buffer row 3, with L0 to L2 above it.
    EXPECT_EQ(m_emulator->OriginRow(), 3);
    EXPECT_EQ(BufferRow(0), "L0");
    EXPECT_EQ(BufferRow(2), "L2");
    EXPECT_EQ(Row(0), "L3");
    EXPECT_EQ(Row(8), "L11");
    EXPECT_EQ(Cursor(), "0,9");
}

TEST_F(Emulator, ClearScreenPushesTheScreenIntoTheScrollBack)
{
    Feed("x\x1b[4;1Hy\x1b[2J");
    // Only the four rows in use, 0 to 3, move into the scroll-back, not the whole screen of ten.
    EXPECT_EQ(m_emulator->OriginRow(), 4);
    EXPECT_EQ(BufferRow(0), "x");
    EXPECT_EQ(BufferRow(3), "y");
    EXPECT_EQ(Screen(), "");
    EXPECT_EQ(Cursor(), "1,3"); // the cursor does not move
}

TEST_F(Emulator, ScrollBackIsFullThenTheBufferScrolls)
{
    for (int i = 0; i < 40; ++i)
        Feed("L" + std::to_string(i) + "\r\n");
    // The 40 lines and the empty row after them need 41 rows, but the buffer has 30, so L0 to L10
    // drop out at its top. The screen's top stays at row 20, the lowest it can be, and L39 is in
    // buffer row 28, which is screen row 8.
    EXPECT_EQ(m_emulator->OriginRow(), kBufferRows - kRows);
    EXPECT_EQ(BufferRow(0), "L11");
    EXPECT_EQ(Row(8), "L39");
}

TEST_F(Emulator, AlternateScreenKeepsTheMainScreen)
{
    Feed("main\x1b[?1049h");
    EXPECT_TRUE(m_emulator->AlternateScreen());
    EXPECT_EQ(Screen(), "");
    Feed("\x1b[5;5Halt\x1b[?47h"); // a second switch makes no second screen
    EXPECT_EQ(Row(4), "    alt");
    // The screen was switched on twice, by 1049 and by 47, yet one switch back is enough: the
    // switches are not counted.
    Feed("\x1b[?1049l");
    EXPECT_FALSE(m_emulator->AlternateScreen());
    EXPECT_EQ(Screen(), "main");
    EXPECT_EQ(Cursor(), "4,0");
    Feed("\x1b[?1049l"); // on the main screen: nothing
    EXPECT_EQ(Screen(), "main");
}

TEST_F(Emulator, PrivateModesTakeEveryParameter)
{
    // Mode 1 is seen through the Up key, which sends \x1bOA while it is set and \x1b[A otherwise.
    // The two sequences name the modes in opposite order, so each mode is once first and once
    // last.
    Feed("main\x1b[?1049;1h");
    EXPECT_TRUE(m_emulator->AlternateScreen());
    EXPECT_EQ(m_emulator->encodeKey(VK_UP, 0, 0), "\x1bOA");
    Feed("\x1b[?1;1049l");
    EXPECT_FALSE(m_emulator->AlternateScreen());
    EXPECT_EQ(m_emulator->encodeKey(VK_UP, 0, 0), "\x1b[A");
    EXPECT_EQ(Screen(), "main");
}

TEST_F(Emulator, ReportsGoBackOnTheDefaultChannel)
{
    Feed("\x1b[3;5H\x1b[6n");
    EXPECT_EQ(m_sent, "[:\x1b[3;5R]");
    m_sent.clear();
    Feed("\x1b[c\x1b[5n\x1b[>c");
    // The log was emptied, so only the three later replies are in it, in the order of their
    // requests. They stand in one entry because consecutive writes to a channel are joined, and
    // the empty name before the colon is the default channel.
    EXPECT_EQ(m_sent, "[:\x1b[?1;2c\x1b[0n\x1b[>1;10;0c]");
}

TEST_F(Emulator, CharactersAndSequencesSplitAcrossBlocks)
{
    // The first half of a two-byte character, which the sink holds back, so nothing is drawn yet.
    Feed("\xc3");
    EXPECT_EQ(Screen(), "");
    // Completes the character, then leaves a sequence open that two more blocks carry on. The
    // pieces add up to \x1b[2;3H, so x lands in row 1, column 2.
    Feed("\xa9\x1b[");
    Feed("2;3");
    Feed("Hx");
    EXPECT_EQ(Screen(), "\u00e9|  x");
}

TEST_F(Emulator, InvalidUtf8IsShownByValueWithAnErrorInTheTitle)
{
    // No UTF-8 character contains 0xff, so the byte is shown as U+00FF and the text goes on with
    // b. The literal is split because b is a hex digit.
    Feed("a\xff" "b");
    EXPECT_EQ(Screen(), "a\u00ff" "b");
    EXPECT_EQ(Title(), u"Error in function decode1: invalid UTF sequence");
}

TEST_F(Emulator, AnOverlongSequenceIsDroppedAndTheStreamGoesOn)
{
    // The first sequence has 5003 bytes against the sink's limit of 4096. In blocks of 512 it
    // passes the limit in the ninth and ends with the \x07 in the tenth, so the discarding has to
    // last across blocks. The \x1b[H and Z after it must work again.
    const std::string stream = "\x1b]" + std::string(5000, 'a') + "\x07\x1b[HZ";
    for (size_t at = 0; at < stream.size(); at += 512)
        Feed(stream.substr(at, 512));
    EXPECT_EQ(Row(0).substr(0, 1), "Z");
}

TEST_F(Emulator, SelectiveEraseSparesProtectedCells)
{
    // Instruction 33 with 1 marks the characters written from here on as protected, and with 0 it
    // stops that. So a and b survive the \x1b[?J that erases cd and ef.
    m_emulator->ExecuteInstruction(33, Parameters({1}));
    Feed("ab");
    m_emulator->ExecuteInstruction(33, Parameters({0}));
    Feed("cd\r\nef\x1b[H\x1b[?J");
    EXPECT_EQ(Screen(), "ab");
    // Get takes the column first, then the row: (1, 0) is the protected b and (2, 0) the erased c.
    EXPECT_TRUE(m_emulator->Protection().Get(1, 0));
    EXPECT_FALSE(m_emulator->Protection().Get(2, 0));
    Feed("\x1b[H\x1b[L"); // marks move with their lines
    EXPECT_TRUE(m_emulator->Protection().Get(0, 1));
    EXPECT_FALSE(m_emulator->Protection().Get(0, 0));
}

TEST_F(Emulator, InstructionRefusals)
{
    // The instructions go straight to the emulator so that the exception reaches the test; the
    // sink would catch it and report it to the user.
    struct Refusal {
        int code;
        ParameterList parameters;
        const char* text;
    };
    const Refusal refusals[] = {
        {7, Parameters({1}), "Error in function clear_tabs: invalid parameter"},
        {5, Parameters({4}), "Error in function clear_screen: invalid parameter"},
        {108, Parameters({4, 0}), "Error in function designate_character_set: invalid register reference"},
        {108, Parameters({9, 12}), "Error in function designate_character_set: unknown character set"},
        {23, Parameters({5}), "Error in function invoke_character_set: invalid register reference"},
        {229, Parameters({7}), "Error instruction in state 7"},
    };
    for (const Refusal& r : refusals) {
        try {
            m_emulator->ExecuteInstruction(r.code, r.parameters);
            // Reached only when the instruction was accepted. An exception of another type leaves
            // the loop and fails the test through googletest.
            ADD_FAILURE() << r.text;
        } catch (const qlr::TEmException& error) {
            EXPECT_STREQ(error.what(), r.text);
        }
    }
    // A screen of 20 columns starts with the stops 8 and 16.
    EXPECT_EQ(m_emulator->Tabs().Stops().size(), 2u); // clear_tabs changed nothing
}

TEST_F(Emulator, ScrollRegionBounds)
{
    // The instruction counts rows from 0, while the \x1b[3;6r of the region tests counts from 1
    // and gives 2 to 5. A region of one row is turned into the whole screen; otherwise a bound
    // outside the screen is moved to its edge, so 5 to 100 becomes 5 to 9.
    m_emulator->ExecuteInstruction(3, Parameters({5, 5}));
    EXPECT_EQ(m_emulator->ScrollRegion(), std::make_pair(0, 9));
    m_emulator->ExecuteInstruction(3, Parameters({5, 100}));
    EXPECT_EQ(m_emulator->ScrollRegion(), std::make_pair(5, 9));
    m_emulator->ExecuteInstruction(3, Parameters({-3, 4}));
    EXPECT_EQ(m_emulator->ScrollRegion(), std::make_pair(0, 4));
}

TEST_F(Emulator, TabStopsStayBoundedForHugeCounts)
{
    // A count larger than the number of stops ends at the last stop, column 16, where a is
    // written. Going back from column 0 stays there, so b is in the first column.
    Feed("\x1b[99999I" "a\x1b[H\x1b[2147483647Zb");
    EXPECT_EQ(Screen(), "b               a");
    m_emulator->ExecuteInstruction(87, Parameters({})); // set_tab in column 1 after b
    // Setting a stop that exists adds nothing, so column 1 appears once in the sorted list.
    m_emulator->ExecuteInstruction(87, Parameters({}));
    EXPECT_EQ(m_emulator->Tabs().Stops(), (std::vector<USHORT>{1, 8, 16}));
}

TEST_F(Emulator, HugeCountsStayOnTheScreen)
{
    // 2147483647 is the largest signed 32-bit number: adding a row or column to it would overflow,
    // so a count has to be limited before it is used in a sum.
    Feed("abc\x1b[2147483647@\x1b[2147483647P\x1b[99999L\x1b[99999X\x1b[0;0Hz\x1b[2147483647;2147483647r\x1b[99999b");
    // Repeating a character does not move the cursor, as the RepeatCharacter case shows too, so it
    // is still right behind the z.
    EXPECT_EQ(Cursor(), "1,0");
    EXPECT_EQ(Row(0).substr(0, 1), "z");
}

TEST_F(Emulator, ReverseScreenRestoresTheAttributes)
{
    Feed("\x1b[31mA\x1b[0m");
    Feed("\x1b[?5h");
    // Every cell shows black on grey, whatever its own colours. The red of A cannot be worked out
    // from 0x70, so the earlier attributes have to be kept for the way back.
    EXPECT_EQ(Attribute(0, 0), 0x70);
    Feed("\x1b[?5l");
    EXPECT_EQ(Attribute(0, 0), FOREGROUND_RED);
}

TEST_F(Emulator, ResetOnTheAlternateScreenReturnsToTheMainScreen)
{
    // The reset must undo three things at once: the alternate screen, the text of both screens and
    // the red set just before. The final c stands alone because it is a hex digit.
    Feed("main\x1b[?1049h\x1b[31malt\x1b" "c");
    EXPECT_FALSE(m_emulator->AlternateScreen());
    EXPECT_EQ(Screen(), "");
    EXPECT_EQ(Cursor(), "0,0");
    EXPECT_EQ(m_emulator->CurrentAttribute(), 7);
}

TEST_F(Emulator, ConsoleSizeChangeIsReportedOnce)
{
    ConsoleSizeSetter(m_output, {30, kBufferRows}, {30, 12});
    m_emulator->CheckTerminal();
    // The second check finds the size already known and must send nothing, so one request is
    // expected below.
    m_emulator->CheckTerminal();
    // The 34 bytes are a four-byte length, the 13 letters of the name, a zero byte for no reply
    // wanted, 30 columns (0x1e), 12 rows (0x0c) and two zero sizes in pixels. The length is given
    // because the string would otherwise end at its first NUL.
    const std::string body("\0\0\0\x0dwindow-change\0\0\0\0\x1e\0\0\0\x0c\0\0\0\0\0\0\0\0", 34);
    EXPECT_EQ(m_sent, "[channel-request:" + body + "][channel-request|]");
    EXPECT_EQ(m_emulator->Columns(), 30);
    EXPECT_EQ(m_emulator->Rows(), 12);
    EXPECT_EQ(m_emulator->Tabs().Stops(), (std::vector<USHORT>{8, 16, 24}));
}

// The in-memory console's largest window (the terminal it would have), for one test.
class LargestWindow {
public:
    // The console is shared by the tests of the process, so its size is swapped under its lock and
    // the old one kept for the destructor.
    explicit LargestWindow(COORD size)
    {
        auto& console = platform::console::TheConsole();
        std::lock_guard guard(console.lock);
        m_before = std::exchange(console.terminalSize, size);
    }
    ~LargestWindow()
    {
        auto& console = platform::console::TheConsole();
        std::lock_guard guard(console.lock);
        console.terminalSize = m_before;
    }
    LargestWindow(const LargestWindow&) = delete;
    LargestWindow& operator=(const LargestWindow&) = delete;

private:
    COORD m_before{};
};

// Narrowed to 255 columns, or to the terminal's width where that is less: no column is out of sight.
TEST_F(Emulator, ABufferWiderThan255ColumnsOrTheTerminalIsNarrowed)
{
    for (const SHORT terminal : {SHORT(300), SHORT(120)}) {
        const SHORT narrowed = std::min<SHORT>(terminal, 255);
        // Made anew in each round and before the console is sized, so the round's limit holds for
        // both the resize and the check, and is undone at the end of the round.
        LargestWindow largest({terminal, 25});
        m_sent.clear();
        ConsoleSizeSetter(m_output, {300, kBufferRows}, {kColumns, kRows});
        m_emulator->CheckTerminal();
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(m_output, &info);
        EXPECT_EQ(info.dwSize.X, narrowed);
        EXPECT_EQ(m_emulator->Columns(), narrowed);
        // The 17 bytes are the 13 letters of the name, the zero reply byte and the three upper
        // bytes of the column count. Its low byte is 0xff for 255 columns or 0x78 for 120, and the
        // ten rows follow.
        const std::string request = std::string("window-change\0\0\0\0", 17) + char(narrowed) + std::string("\0\0\0\x0a", 4);
        EXPECT_NE(m_sent.find(request), std::string::npos) << terminal;
    }
}

// The terminal loses rows (and columns) while the alternate screen is shown: the alternate screen
// takes each new size, shown from its top, and the peer is told; the main screen comes back with
// its lines and the cursor on the line it left.
TEST_F(Emulator, TerminalResizedOnTheAlternateScreen)
{
    LargestWindow largest({kColumns, kRows});
    Feed("AAA\r\nBBB\r\n\x1b[?1049hvim");
    // The terminal loses rows, then rows and columns, then grows again without reaching its first
    // size.
    for (const COORD size : {COORD{kColumns, 8}, COORD{15, 6}, COORD{18, 9}}) {
        m_sent.clear();
        platform::console::ResizeTerminal(size);
        m_emulator->CheckTerminal();
        EXPECT_EQ(m_emulator->Columns(), size.X);
        EXPECT_EQ(m_emulator->Rows(), size.Y);
        const std::string request = std::string("window-change\0\0\0\0", 17) + char(size.X) + std::string("\0\0\0", 3) + char(size.Y);
        EXPECT_NE(m_sent.find(request), std::string::npos) << size.X << "x" << size.Y;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(m_emulator->ActiveOutput(), &info);
        EXPECT_EQ(info.srWindow.Top, 0);
        EXPECT_EQ(info.srWindow.Bottom, size.Y - 1);
    }
    Feed("\x1b[?1049l");
    EXPECT_EQ(Screen(), "AAA|BBB");
    EXPECT_EQ(Cursor(), "0,2");
    FlushConsoleInputBuffer(m_input); // the size records
}

TEST_F(Emulator, WindowChangeOnTheAlternateScreenSendsNothing)
{
    Feed("\x1b[?1049h");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(m_emulator->ActiveOutput(), &info);
    // Only the window gets narrower here, by two columns, while the terminal and the buffer keep
    // their sizes. The right edge is inclusive.
    const SMALL_RECT smaller{0, 0, SHORT(info.srWindow.Right - 2), info.srWindow.Bottom};
    SetConsoleWindowInfo(m_emulator->ActiveOutput(), TRUE, &smaller);
    m_emulator->CheckTerminal();
    EXPECT_EQ(m_sent, "");
}

} // namespace

namespace {

TEST(TabStops, BoundedForWideScreensAndAWidthOfZero)
{
    qlr::TabStops tabs;
    // A width of 0 makes no stops instead of looping without progress. With none to find, the next
    // stop is -1 and the previous one is the first column, 0.
    tabs.Reset(0, 300);
    EXPECT_TRUE(tabs.Stops().empty());
    EXPECT_EQ(tabs.NextNth(0, 5), -1);
    EXPECT_EQ(tabs.PreviousNth(200, 5), 0);
    // With a width of 1 the stops are 1, 2, 3 and so on; the list stops growing at 256 entries,
    // far short of the 30000 columns.
    tabs.Reset(1, 30000);
    EXPECT_EQ(tabs.Stops().size(), qlr::TabStops::kMaxStops);
    tabs.Set(29999); // the list is full
    EXPECT_EQ(tabs.Stops().back(), 256);
    // Fitting to 100 columns drops the stops from 100 on and leaves 1 to 99. A count of 1000 then
    // ends at the last of them.
    tabs.Fit(1, 100);
    EXPECT_EQ(tabs.Stops().size(), 99u);
    EXPECT_EQ(tabs.NextNth(10, 1000), 99);
}

} // namespace

namespace {

using Reload = TerminalFixture;

TEST_F(Reload, ARefusedDescriptionKeepsTheOldOneInUse)
{
    const std::string broken = testing::TempDir() + "wembic_broken_" + std::to_string(getpid()) + ".wtd";
    // These 14 bytes are the name with its NUL, the magic number, the header size 8 and a resolver
    // offset of 16. The file ends there, so the offset points past its end.
    std::ofstream(broken, std::ios::binary) << std::string("xterm\0\xaf\xef\xcd\xab\x08\x00\x10\x00", 14);
    try {
        m_emulator->LoadTerminalDescription(broken.c_str());
        ADD_FAILURE() << "accepted";
    } catch (const qlr::TEmException& error) {
        EXPECT_STREQ(error.what(), "TerminalEmulator:\nCan't use appropriate terminal description file.\nReason: incorrect file structure");
    }
    std::remove(broken.c_str());
    // A cursor address is used, not plain text, as it works only if the old resolver tables are
    // still in place. The later reload keeps what is on the screen.
    Feed("\x1b[2;2Hx");
    EXPECT_EQ(Screen(), "| x");
    m_emulator->LoadTerminalDescription(WEMBIC_XTERM);
    Feed("\x1b[3;3Hy");
    EXPECT_EQ(Screen(), "| x|  y");
}

} // namespace

namespace {

// A description that every byte leaves in state 0, written for one test.
DescriptionBuilder PlainTextDescription()
{
    DescriptionBuilder d;
    d.table1 = "\xff";
    d.table2 = "\xff";
    return d;
}

std::string DescriptionPath(const char* tag)
{
    // The process id keeps test processes that run at the same time from writing or deleting each
    // other's files.
    return testing::TempDir() + "wembic_" + tag + "_" + std::to_string(getpid()) + ".wtd";
}

TEST_F(Reload, TheEmulatorWantsHeaderSizeEightAndTheBlockFields)
{
    const auto headerNine = [](DescriptionBuilder& d) { d.headerSize = 9; };
    // Cuts the block from 145 bytes to 64. The builder works out the resolver's offset from the
    // new size, so the offset stays right and only the block's missing fields can cause the
    // refusal.
    const auto shortBlock = [](DescriptionBuilder& d) { d.block.resize(0x40); };
    // The unary plus turns each lambda into a plain function pointer; the lambdas themselves have
    // different types and could not share one list.
    for (void (*damage)(DescriptionBuilder&) : {+headerNine, +shortBlock}) {
        DescriptionBuilder d = PlainTextDescription();
        damage(d);
        const std::string path = DescriptionPath("refused");
        d.Write(path);
        try {
            m_emulator->LoadTerminalDescription(path.c_str());
            ADD_FAILURE() << "accepted";
        } catch (const qlr::TEmException& error) {
            EXPECT_STREQ(error.what(), "TerminalEmulator:\nCan't use appropriate terminal description file.\nReason: incorrect file structure");
        }
        std::remove(path.c_str());
    }
}

// Strings the block names outside itself are refused when they are used, and a line-drawing map
// without its NUL ends with the block.
class StringsOutside : public TerminalFixture {
protected:
    void SetUp() override
    {
        DescriptionBuilder d = PlainTextDescription();
        // Each of these offsets becomes 0x7000, far beyond the block of 146 bytes. The description
        // still loads, as they are checked only on use.
        for (size_t field : {size_t(0x0E), size_t(0x22), size_t(0x26)}) { // report 0, the description name, backspace
            d.block[field] = 0x00;
            d.block[field + 1] = 0x70;
        }
        // The map's offset points at this byte, so after the change the map is "qq" and runs up to
        // the end of the block.
        d.block.back() = 'q'; // the map was the block's last byte, its NUL
        d.block += 'q';
        d.Write(m_path);
        Start(m_path);
    }
    void TearDown() override
    {
        // This override replaces the base one, which therefore has to be called here.
        TerminalFixture::TearDown();
        std::remove(m_path.c_str());
    }

    const std::string m_path = DescriptionPath("outside");
};

TEST_F(StringsOutside, AreRefusedWhenUsed)
{
    const std::pair<int, const char*> refusals[] = {
        {104, "Error in function send_custom_sequence: invalid pointer"},
        {45, "Error in function load_named_description: invalid pointer"},
    };
    for (const auto& [code, text] : refusals) {
        try {
            m_emulator->ExecuteInstruction(code, Parameters({1}));
            ADD_FAILURE() << text;
        } catch (const qlr::TEmException& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
    try {
        m_emulator->encodeKey(VK_BACK, 0, u'\b');
        ADD_FAILURE() << "encodeKey";
    } catch (const qlr::TEmException& error) {
        EXPECT_STREQ(error.what(), "Error in function encodeKey0: invalid pointer");
    }
    // Called directly, since this description leaves every byte in state 0 and so knows no
    // sequence for it. The q is then drawn as a line, while a, which the map does not name, stays
    // itself.
    m_emulator->ExecuteInstruction(25, Parameters({})); // G1, the line-drawing set
    Feed("qa");
    EXPECT_EQ(Row(0), "\u2500a");
}

} // namespace
