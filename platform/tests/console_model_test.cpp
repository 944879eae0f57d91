// Console calls on screen buffers and the input queue, and the state they leave. No terminal.
#include <windows.h>

#include "../src/console/console_state.h"
#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives each test a screen buffer of its own, 80 columns by 300 rows, which is never made the
// active one here. The helpers read back cells, attributes and cursor through the public console
// calls, so the tests check what a program would see.
class ConsoleBuffer : public testing::Test {
protected:
    void SetUp() override
    {
        m_handle = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(m_handle, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetConsoleScreenBufferSize(m_handle, {80, 300}));
    }
    void TearDown() override { CloseHandle(m_handle); }

    CONSOLE_SCREEN_BUFFER_INFO Info()
    {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        EXPECT_TRUE(GetConsoleScreenBufferInfo(m_handle, &info));
        return info;
    }
    void Write(std::u16string_view text)
    {
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleW(m_handle, text.data(), DWORD(text.size()), &written, nullptr));
        EXPECT_EQ(written, text.size());
    }
    // Trailing blanks are cut, so an untouched row reads as an empty string and short text
    // compares without padding. Blanks before the text stay.
    std::u16string Row(SHORT y, DWORD length = 80)
    {
        std::u16string text(length, u'\0');
        DWORD read = 0;
        EXPECT_TRUE(ReadConsoleOutputCharacterW(m_handle, text.data(), length, {0, y}, &read));
        text.resize(read);
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        return text;
    }
    WORD AttributeAt(SHORT x, SHORT y)
    {
        WORD attribute = 0;
        DWORD read = 0;
        EXPECT_TRUE(ReadConsoleOutputAttribute(m_handle, &attribute, 1, {x, y}, &read));
        return attribute;
    }

    HANDLE m_handle = nullptr;
};

struct WriteCase {
    const char* name;
    std::u16string_view text;
    std::u16string_view row0, row1;
    // Where the cursor rests afterwards. For a, tab, b the tab moves from column 1 to column 8, b
    // is stored there, and the cursor ends at column 9.
    COORD cursor;
};

// Processed output: CR, LF, BS, TAB act; BEL is not stored; other controls are stored as cells.
const WriteCase kWriteCases[] = {
    {"plain", u"abc", u"abc", u"", {3, 0}},
    {"line_feed_returns", u"ab\ncd", u"ab", u"cd", {2, 1}},
    {"carriage_return_overwrites", u"abc\rX", u"Xbc", u"", {1, 0}},
    {"backspace_moves_back", u"ab\bX", u"aX", u"", {2, 0}},
    {"backspace_stops_at_column_0", u"\b\bX", u"X", u"", {1, 0}},
    {"tab_to_next_stop", u"a\tb", u"a       b", u"", {9, 0}},
    {"bell_not_stored", u"a\ab", u"ab", u"", {2, 0}},
    {"escape_stored_as_cell", u"a\x1b[2Jb", u"a\x1b[2Jb", u"", {6, 0}},
};

class ConsoleWrite : public ConsoleBuffer, public testing::WithParamInterface<WriteCase> {};

TEST_P(ConsoleWrite, LeavesCellsAndCursor)
{
    const WriteCase& c = GetParam();
    Write(c.text);
    EXPECT_EQ(Row(0), c.row0);
    EXPECT_EQ(Row(1), c.row1);
    const COORD cursor = Info().dwCursorPosition;
    EXPECT_EQ(cursor.X, c.cursor.X);
    EXPECT_EQ(cursor.Y, c.cursor.Y);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleWrite, testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleBuffer, FullRowWrapsAtOnceAndLastRowScrolls)
{
    // Exactly one full row. The cursor must already be at the start of row 1, with no wrap held
    // back until the next character.
    Write(std::u16string(80, u'x'));
    EXPECT_EQ(Info().dwCursorPosition.X, 0);
    EXPECT_EQ(Info().dwCursorPosition.Y, 1);
    ASSERT_TRUE(SetConsoleCursorPosition(m_handle, {0, 299}));
    // The line feed on row 299 has no row below to go to, so the contents move up by one: "last"
    // goes to row 298 and "next" takes row 299.
    Write(u"last\nnext");
    EXPECT_EQ(Row(298), u"last");
    EXPECT_EQ(Row(299), u"next");
    EXPECT_EQ(Row(0), u""); // the full row moved off the top
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    EXPECT_EQ(info.srWindow.Bottom, 299); // the window followed the cursor
    // Window edges are inclusive, so a difference of 24 means 25 rows.
    EXPECT_EQ(info.srWindow.Bottom - info.srWindow.Top, 24);
}

// Cells of row y from column x, each as its unit and a mark: '<' leading half, '>' trailing half,
// ' ' neither.
std::u16string MarkedCells(HANDLE handle, SHORT x, SHORT y, DWORD count)
{
    std::u16string text(count, u' ');
    std::vector<WORD> attributes(count);
    DWORD read = 0;
    // Both reads start at the same cell and have the same length, so index i means the same cell
    // in the text and in the attributes.
    EXPECT_TRUE(ReadConsoleOutputCharacterW(handle, text.data(), count, {x, y}, &read));
    EXPECT_TRUE(ReadConsoleOutputAttribute(handle, attributes.data(), count, {x, y}, &read));
    std::u16string marked;
    for (DWORD i = 0; i < count; ++i) {
        marked += text[i];
        marked += (attributes[i] & COMMON_LVB_LEADING_BYTE) ? u'<' : (attributes[i] & COMMON_LVB_TRAILING_BYTE) ? u'>' : u' ';
    }
    return marked;
}

// A first write and an optional second one over it, followed by the cells expected in one stretch
// of a row. It covers wide characters, which take two cells, where they meet the row's end or
// another write.
struct WideWriteCase {
    const char* name;
    std::u16string_view first;  // written at column `column` of row 0
    SHORT column;
    std::u16string_view second; // then written at column `secondColumn` (-1: not at all)
    SHORT secondColumn;
    SHORT from;                 // the cells looked at: row `row` from column `from`
    SHORT row;
    // Two units for each cell, the character and its mark, so the length is twice the number of
    // cells read.
    std::u16string_view cells;
    COORD cursor;
};

// A wide character cut in half leaves a blank. The two characters 日本 fill columns 0 to 3; x at
// column 1 destroys the trailing half of 日, so column 0 turns blank. 語 at column 1 covers columns
// 1 and 2, one half of each, so columns 0 and 3 both turn blank. With x at column 78 only column
// 79 is left, too little for 日, which goes to columns 0 and 1 of row 1.
const WideWriteCase kWideWriteCases[] = {
    {"two_marked_cells_and_two_columns", u"日b", 0, u"", -1, 0, 0, u"日<日>b   ", {3, 0}},
    {"last_column_stays_blank", u"x日", 78, u"", -1, 78, 0, u"x   ", {2, 1}},
    {"wrapped_to_the_next_row", u"x日", 78, u"", -1, 0, 1, u"日<日>  ", {2, 1}},
    {"trailing_half_overwritten", u"日本", 0, u"x", 1, 0, 0, u"  x 本<本>", {2, 0}},
    {"leading_half_overwritten", u"日本", 0, u"y", 2, 0, 0, u"日<日>y   ", {3, 0}},
    {"wide_over_both_halves_of_two", u"日本", 0, u"語", 1, 0, 0, u"  語<語>  ", {3, 0}},
};

class ConsoleWideWrite : public ConsoleBuffer, public testing::WithParamInterface<WideWriteCase> {};

TEST_P(ConsoleWideWrite, CellsMarksAndCursor)
{
    const WideWriteCase& c = GetParam();
    ASSERT_TRUE(SetConsoleCursorPosition(m_handle, {c.column, 0}));
    Write(c.first);
    // A column of -1 skips the second write, and the expected cursor is then the one the first
    // write left.
    if (c.secondColumn >= 0) {
        ASSERT_TRUE(SetConsoleCursorPosition(m_handle, {c.secondColumn, 0}));
        Write(c.second);
    }
    EXPECT_EQ(MarkedCells(m_handle, c.from, c.row, DWORD(c.cells.size() / 2)), c.cells);
    const COORD cursor = Info().dwCursorPosition;
    EXPECT_EQ(cursor.X, c.cursor.X);
    EXPECT_EQ(cursor.Y, c.cursor.Y);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleWideWrite, testing::ValuesIn(kWideWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleBuffer, AttributeAppliesToWrittenCells)
{
    ASSERT_TRUE(SetConsoleTextAttribute(m_handle, FOREGROUND_RED | BACKGROUND_BLUE));
    Write(u"r");
    EXPECT_EQ(AttributeAt(0, 0), FOREGROUND_RED | BACKGROUND_BLUE);
    // The neighbouring cell was not written, so it keeps the default attribute; setting the text
    // attribute does not recolour the buffer.
    EXPECT_EQ(AttributeAt(1, 0), FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
    EXPECT_EQ(Info().wAttributes, FOREGROUND_RED | BACKGROUND_BLUE);
}

TEST_F(ConsoleBuffer, RunsStopAtTheBufferEnd)
{
    DWORD done = 0;
    // Columns 70 to 79 of the last row are the ten cells left, so the run ends there and the call
    // still succeeds with the smaller count.
    ASSERT_TRUE(FillConsoleOutputCharacterW(m_handle, u'#', 1000, {70, 299}, &done));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(Row(299), u"                                                                      ##########");
    // A run goes on into the next row: 80 cells fill row 3 and the other five are columns 0 to 4
    // of row 4, so column 5 is unchanged.
    ASSERT_TRUE(FillConsoleOutputAttribute(m_handle, 0x1F, 85, {0, 3}, &done));
    EXPECT_EQ(done, 85u);
    EXPECT_EQ(AttributeAt(4, 4), 0x1F);
    EXPECT_EQ(AttributeAt(5, 4), 0x07);
    // Column 80 is one past the last. A start outside the buffer is an error, unlike a run that
    // merely reaches its end.
    EXPECT_FALSE(FillConsoleOutputCharacterW(m_handle, u'#', 1, {80, 0}, &done));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ConsoleBuffer, RectangleWriteIsClippedAndReportsTheRegion)
{
    // Two rows of three cells in row order: a b c, then d e f, with the index as the attribute.
    CHAR_INFO cells[2 * 3];
    for (int i = 0; i < 6; ++i) {
        cells[i].Char.UnicodeChar = char16_t(u'a' + i);
        cells[i].Attributes = WORD(i);
    }
    // One column and one row too large for the buffer. The call clips it to columns 78 to 79 and
    // rows 298 to 299 and writes that region back, so c and f are dropped.
    SMALL_RECT region{78, 298, 80, 300};
    ASSERT_TRUE(WriteConsoleOutputW(m_handle, cells, {3, 2}, {0, 0}, &region));
    EXPECT_EQ(region.Left, 78);
    EXPECT_EQ(region.Right, 79);
    EXPECT_EQ(region.Top, 298);
    EXPECT_EQ(region.Bottom, 299);
    EXPECT_EQ(Row(298).substr(78), u"ab");
    EXPECT_EQ(Row(299).substr(78), u"de");
    // The cell at column 79 of row 299 comes from index 4, the letter e.
    EXPECT_EQ(AttributeAt(79, 299), 4);
}

TEST_F(ConsoleBuffer, ScrollMovesTheRectangleAndFillsWhatItLeaves)
{
    Write(u"one\ntwo\nthree");
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = u'.';
    fill.Attributes = 0x07;
    // Rows 1 and 2 move to rows 0 and 1. Row 1 is both source and target and must end up with
    // "three"; only row 2 is left uncovered and takes the fill.
    const SMALL_RECT rows{0, 1, 79, 2};
    ASSERT_TRUE(ScrollConsoleScreenBufferW(m_handle, &rows, nullptr, {0, 0}, &fill));
    EXPECT_EQ(Row(0), u"two");
    EXPECT_EQ(Row(1), u"three");
    EXPECT_EQ(Row(2), std::u16string(80, u'.'));
}

struct GeometryCase {
    const char* name;
    COORD bufferSize;
    SMALL_RECT window;
    // Expected outcome of the two calls. windowOk is not looked at when the buffer size is
    // refused, since the window call is then skipped.
    bool bufferOk, windowOk;
};

// The window must lie inside the buffer and fit the terminal (80 by 25 without one).
const GeometryCase kGeometryCases[] = {
    {"window_inside", {80, 300}, {0, 275, 79, 299}, true, true},
    {"window_past_buffer", {80, 300}, {1, 0, 80, 24}, true, false},
    {"window_larger_than_terminal", {100, 300}, {0, 0, 99, 24}, true, false},
    {"buffer_smaller_than_window", {40, 10}, {0, 0, 39, 9}, false, true},
    {"empty_buffer", {0, 25}, {0, 0, 79, 24}, false, true},
};

class ConsoleGeometry : public ConsoleBuffer, public testing::WithParamInterface<GeometryCase> {};

TEST_P(ConsoleGeometry, SizeAndWindowChecks)
{
    const GeometryCase& c = GetParam();
    EXPECT_EQ(SetConsoleScreenBufferSize(m_handle, c.bufferSize) != FALSE, c.bufferOk);
    if (c.bufferOk) {
        // TRUE makes the rectangle absolute buffer coordinates rather than offsets from the
        // present edges.
        EXPECT_EQ(SetConsoleWindowInfo(m_handle, TRUE, &c.window) != FALSE, c.windowOk);
    }
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    if (c.bufferOk && c.windowOk) {
        EXPECT_EQ(info.srWindow.Top, c.window.Top);
    }
    // Checked after refused calls too: a failure must leave a window that still lies inside the
    // buffer.
    EXPECT_LE(info.srWindow.Right, info.dwSize.X - 1);
    EXPECT_LE(info.srWindow.Bottom, info.dwSize.Y - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleGeometry, testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer may shrink to its window's size wherever the window lies: the window moves inside it.
TEST_F(ConsoleBuffer, BufferShrinksToItsWindowWhereverTheWindowLies)
{
    // The last 25 rows of the buffer, as far as possible from the place the window must move to.
    const SMALL_RECT low{0, 275, 79, 299};
    ASSERT_TRUE(SetConsoleWindowInfo(m_handle, TRUE, &low));
    // One row fewer than the window's 25, so it is refused. At exactly 25 rows the call succeeds
    // and the window slides from rows 275 to 299 up to rows 0 to 24.
    EXPECT_FALSE(SetConsoleScreenBufferSize(m_handle, {80, 24}));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(SetConsoleScreenBufferSize(m_handle, {80, 25}));
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    EXPECT_EQ(info.srWindow.Top, 0);
    EXPECT_EQ(info.srWindow.Bottom, 24);
}

TEST_F(ConsoleBuffer, CursorInfoChecksItsSize)
{
    CONSOLE_CURSOR_INFO info{50, FALSE};
    ASSERT_TRUE(SetConsoleCursorInfo(m_handle, &info));
    CONSOLE_CURSOR_INFO read{};
    ASSERT_TRUE(GetConsoleCursorInfo(m_handle, &read));
    EXPECT_EQ(read.dwSize, 50u);
    EXPECT_FALSE(read.bVisible);
    // The cursor size is a percentage of the cell from 1 to 100, so 0 is refused.
    info.dwSize = 0;
    EXPECT_FALSE(SetConsoleCursorInfo(m_handle, &info));
    // Rows run from 0 to 299, so 300 is just outside.
    EXPECT_FALSE(SetConsoleCursorPosition(m_handle, {0, 300}));
}

TEST(ConsoleHandles, FileCallsSeeACharacterDeviceAndConsoleCallsRefuseFiles)
{
    HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    EXPECT_EQ(GetFileType(buffer), DWORD(FILE_TYPE_CHAR));
    // A valid handle, but to another kind of object; console calls must tell the two apart and
    // report an invalid handle.
    HANDLE event = NewEvent(true, false);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_FALSE(GetConsoleScreenBufferInfo(event, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(event);
    CloseHandle(buffer);
}

TEST(ConsoleHandles, TheConsoleHasNoWindowAndKernel32OffersTheCall)
{
    using GetWindow = HWND(WINAPI*)();
    // Going through void (*)() keeps GCC from warning about a cast between unlike function types.
    const auto lookedUp = reinterpret_cast<GetWindow>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("Kernel32.dll"), "GetConsoleWindow")));
    ASSERT_NE(lookedUp, nullptr);
    EXPECT_EQ(lookedUp(), nullptr);
}

TEST(ConsoleHandles, ActiveBufferOutlivesItsHandleAndRefusesOtherObjects)
{
    platform::console::Console& console = platform::console::TheConsole();
    // Taken before the switch, so the initial buffer can be made active again at the end; the
    // console is shared with the other tests.
    HANDLE initial = platform::console::NewOutputHandle(console.initial);
    HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_TRUE(SetConsoleActiveScreenBuffer(buffer));
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleW(buffer, u"x", 1, &written, nullptr));
    CloseHandle(buffer);
    HANDLE event = NewEvent(true, false);
    EXPECT_FALSE(SetConsoleActiveScreenBuffer(event));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(event);
    {
        // Holds the lock while the console's own state is read. The block releases it before the
        // next console call.
        std::lock_guard guard(console.lock);
        ASSERT_NE(console.active, console.initial);
        EXPECT_EQ(console.active->At(0, 0).Char.UnicodeChar, u'x'); // shown on, though its handle is closed
    }
    ASSERT_TRUE(SetConsoleActiveScreenBuffer(initial));
    EXPECT_EQ(console.active, console.initial);
    CloseHandle(initial);
}

// A terminal resize on a console whose active buffer is an 80 x 24 second screen and whose hidden
// main buffer is 80 x 500 with its window at row 200, as a terminal emulator has them.
class TerminalResize : public testing::Test {
protected:
    void SetUp() override
    {
        platform::console::Console& console = platform::console::TheConsole();
        {
            std::lock_guard guard(console.lock);
            // The shared console's state is saved here and put back by TearDown, because the tests
            // below change the active buffer, the terminal size and the input mode.
            m_active = console.active;
            m_terminal = console.terminalSize;
            m_inputMode = console.inputMode;
            // Set before the buffers are made and sized, since a window is checked against the
            // terminal's size.
            console.terminalSize = kStart;
            // Size records reach the input queue only with this mode set, and the resize test
            // counts them.
            console.inputMode |= ENABLE_WINDOW_INPUT;
        }
        m_main = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        m_alternate = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_TRUE(Apply(m_main, {80, 500}, kStart));
        // 24 rows, 200 to 223, both edges included.
        const SMALL_RECT low{0, 200, 79, 223};
        ASSERT_TRUE(SetConsoleWindowInfo(m_main, TRUE, &low));
        ASSERT_TRUE(Apply(m_alternate, kStart, kStart));
        ASSERT_TRUE(SetConsoleActiveScreenBuffer(m_alternate));
        // Comes last, so that nothing the setup queued is counted by a test.
        ASSERT_TRUE(FlushConsoleInputBuffer(m_input));
    }
    void TearDown() override
    {
        platform::console::Console& console = platform::console::TheConsole();
        {
            std::lock_guard guard(console.lock);
            // The saved buffer is active again before the handles of the test's own buffers are
            // closed.
            console.active = m_active;
            console.terminalSize = m_terminal;
            console.inputMode = m_inputMode;
        }
        FlushConsoleInputBuffer(m_input);
        CloseHandle(m_alternate);
        CloseHandle(m_main);
    }

    static CONSOLE_SCREEN_BUFFER_INFO Info(HANDLE buffer)
    {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        EXPECT_TRUE(GetConsoleScreenBufferInfo(buffer, &info));
        return info;
    }
    static COORD WindowSize(const CONSOLE_SCREEN_BUFFER_INFO& info)
    {
        // Both edges belong to the window, hence the plus one: rows 200 to 223 are 24 rows.
        return {SHORT(info.srWindow.Right - info.srWindow.Left + 1), SHORT(info.srWindow.Bottom - info.srWindow.Top + 1)};
    }
    // A program's calls for new sizes: the window shrunk where the new buffer would not hold it,
    // the buffer, then the window at its place, moved back where it would pass the buffer's edge.
    static bool Apply(HANDLE buffer, COORD size, COORD window)
    {
        CONSOLE_SCREEN_BUFFER_INFO info = Info(buffer);
        SMALL_RECT rect = info.srWindow;
        // The window has to shrink first, because a buffer smaller than its window is refused. For
        // a window of columns 0 to 79 and a new width of 60, Right becomes 59.
        if (WindowSize(info).X > size.X || WindowSize(info).Y > size.Y) {
            rect.Right = std::min<SHORT>(rect.Right, SHORT(rect.Left + size.X - 1));
            rect.Bottom = std::min<SHORT>(rect.Bottom, SHORT(rect.Top + size.Y - 1));
            if (!SetConsoleWindowInfo(buffer, TRUE, &rect))
                return false;
        }
        if (!SetConsoleScreenBufferSize(buffer, size))
            return false;
        // Read again, because the size call may have moved the window to keep it inside the
        // buffer.
        rect = Info(buffer).srWindow;
        rect.Left = std::min<SHORT>(rect.Left, SHORT(size.X - window.X));
        // The last top row at which the window still fits: with 500 rows and a window of 50, a Top
        // beyond 450 is pulled back to 450.
        rect.Top = std::min<SHORT>(rect.Top, SHORT(size.Y - window.Y));
        rect.Right = SHORT(rect.Left + window.X - 1);
        rect.Bottom = SHORT(rect.Top + window.Y - 1);
        return SetConsoleWindowInfo(buffer, TRUE, &rect) != FALSE;
    }

    static constexpr COORD kStart{80, 24};
    HANDLE m_main = nullptr;
    HANDLE m_alternate = nullptr;
    OwnedHandle m_input{platform::console::NewInputHandle()};
    // Shared ownership keeps the previously active buffer alive while the console shows the test's
    // own.
    std::shared_ptr<platform::console::ScreenBuffer> m_active;
    COORD m_terminal{};
    DWORD m_inputMode = 0;
};

struct ResizeCase {
    const char* name;
    // Applied one after another to the same pair of buffers, so each step starts from the state
    // the step before it left.
    std::vector<COORD> sizes;
};

// GoogleTest finds this by its name and argument type and prints the case's name in failure
// messages.
void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

const ResizeCase kResizeCases[] = {
    {"both_directions_smaller", {{79, 23}, {70, 20}, {60, 15}}},
    {"both_directions_larger", {{100, 30}, {132, 50}}},
    {"one_direction_at_a_time", {{80, 20}, {80, 24}, {60, 24}, {60, 40}}},
    {"shrink_then_grow", {{40, 10}, {120, 45}, {80, 24}}},
    {"tiny_and_back", {{1, 1}, {80, 24}}},
};

class TerminalResizes : public TerminalResize, public testing::WithParamInterface<ResizeCase> {};

// After each resize: the largest window is the terminal, the shown buffer's window is the terminal
// with the buffer around it, no window is larger than the terminal, one size record is queued, and
// the calls a program makes for the new size succeed on both buffers.
TEST_P(TerminalResizes, EveryWindowFitsAndTheProgramsCallsSucceed)
{
    // The terminal size of the step before, needed to rebuild the window that was valid until this
    // resize.
    COORD before = kStart;
    for (const COORD size : GetParam().sizes) {
        SCOPED_TRACE(std::to_string(size.X) + "x" + std::to_string(size.Y));
        platform::console::ResizeTerminal(size);
        // The hidden buffer is held to the same limits as the shown one, though its window may
        // stay smaller than the terminal.
        for (HANDLE buffer : {m_main, m_alternate}) {
            const COORD largest = GetLargestConsoleWindowSize(buffer);
            EXPECT_EQ(largest.X, size.X);
            EXPECT_EQ(largest.Y, size.Y);
            const CONSOLE_SCREEN_BUFFER_INFO info = Info(buffer);
            EXPECT_LE(WindowSize(info).X, size.X);
            EXPECT_LE(WindowSize(info).Y, size.Y);
            EXPECT_LT(info.srWindow.Right, info.dwSize.X);
            EXPECT_LT(info.srWindow.Bottom, info.dwSize.Y);
        }
        const CONSOLE_SCREEN_BUFFER_INFO shown = Info(m_alternate);
        EXPECT_EQ(shown.dwSize.X, size.X);
        // The width must match the terminal exactly, while rows beyond its height are allowed.
        EXPECT_GE(shown.dwSize.Y, size.Y);
        EXPECT_EQ(WindowSize(shown).X, size.X);
        EXPECT_EQ(WindowSize(shown).Y, size.Y);
        INPUT_RECORD records[2]{};
        DWORD count = 0;
        ASSERT_TRUE(GetNumberOfConsoleInputEvents(m_input, &count));
        // Exactly one record for each resize. It is read below, and the Apply calls that end the
        // round must queue none, or the count in the next round would be wrong.
        ASSERT_EQ(count, 1u);
        ASSERT_TRUE(ReadConsoleInputW(m_input, records, 2, &count));
        EXPECT_EQ(records[0].EventType, WINDOW_BUFFER_SIZE_EVENT);
        EXPECT_EQ(records[0].Event.WindowBufferSizeEvent.dwSize.X, shown.dwSize.X);
        EXPECT_EQ(records[0].Event.WindowBufferSizeEvent.dwSize.Y, shown.dwSize.Y);
        // Going from 80 by 24 to 79 by 23, a window of 24 rows is taller than the terminal and
        // must be refused. Steps that keep or raise the height skip this.
        if (size.Y < before.Y) { // the hidden window as it was no longer fits
            const SMALL_RECT old{0, 0, SHORT(before.X - 1), SHORT(before.Y - 1)};
            EXPECT_FALSE(SetConsoleWindowInfo(m_main, TRUE, &old));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        }
        // Sets the shown buffer to exactly the terminal's size, as a full-screen program would,
        // while the main buffer keeps its 500 rows.
        EXPECT_TRUE(Apply(m_alternate, size, size));
        EXPECT_TRUE(Apply(m_main, {size.X, 500}, size));
        before = size;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalResizes, testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new buffer's window has the shown window's size and starts at its top-left corner, so the
// buffer can shrink to it at once.
TEST_F(TerminalResize, NewBufferWindowStartsAtTheTopLeft)
{
    // Makes the tall buffer with its window at row 200 the shown one. The new buffer takes over
    // the 500 rows and the window's 24 rows, but not its position.
    ASSERT_TRUE(SetConsoleActiveScreenBuffer(m_main));
    OwnedHandle fresh(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr));
    const CONSOLE_SCREEN_BUFFER_INFO info = Info(fresh);
    EXPECT_EQ(info.dwSize.Y, 500);
    EXPECT_EQ(info.srWindow.Top, 0);
    EXPECT_EQ(info.srWindow.Left, 0);
    EXPECT_EQ(WindowSize(info).Y, kStart.Y);
    EXPECT_TRUE(SetConsoleScreenBufferSize(fresh, kStart));
}

INPUT_RECORD KeyRecord(char16_t ch)
{
    // Zeroed first, so the virtual key code and control state are 0 and only the character tells
    // two records apart.
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    return record;
}

TEST(ConsoleInputQueue, WaitableWithEventsAndReadInOrder)
{
    OwnedHandle input(platform::console::NewInputHandle());
    ASSERT_TRUE(FlushConsoleInputBuffer(input));
    OwnedHandle event(NewEvent(true, false));
    // The event is never set, so the wait can be satisfied by the input handle alone, and the
    // result must name index 1.
    HANDLE both[] = {event, input};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), kWaitTimeout);
    const INPUT_RECORD records[] = {KeyRecord(u'a'), KeyRecord(u'\u00e9')};
    DWORD count = 0;
    ASSERT_TRUE(WriteConsoleInputW(input, records, 2, &count));
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    INPUT_RECORD read[4]{};
    // Peeking removes nothing: the count asked for next is still 2, and the read after it gets the
    // first record.
    ASSERT_TRUE(PeekConsoleInputW(input, read, 4, &count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(GetNumberOfConsoleInputEvents(input, &count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(ReadConsoleInputW(input, read, 1, &count));
    EXPECT_EQ(read[0].Event.KeyEvent.uChar.UnicodeChar, u'a');
    // The code page belongs to the console, not to the handle, so it is put back after the narrow
    // read.
    const UINT previous = GetConsoleCP();
    ASSERT_TRUE(SetConsoleCP(CP_UTF8));
    ASSERT_TRUE(ReadConsoleInputA(input, read, 1, &count));
    EXPECT_EQ(read[0].Event.KeyEvent.uChar.AsciiChar, '?'); // two bytes in UTF-8
    SetConsoleCP(previous);
    // Both records have been read, so the handle is no longer signalled.
    EXPECT_EQ(WaitForSingleObject(input, 0), kWaitTimeout);
}

TEST(ConsoleInputQueue, ModesKeepWhatIsSet)
{
    OwnedHandle input(platform::console::NewInputHandle());
    // The new mode replaces the old one whole; the value read back must hold this flag and no
    // other.
    ASSERT_TRUE(SetConsoleMode(input, ENABLE_WINDOW_INPUT));
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(input, &mode));
    EXPECT_EQ(mode, DWORD(ENABLE_WINDOW_INPUT));
    // A bit that is no known input mode makes the call fail.
    EXPECT_FALSE(SetConsoleMode(input, 0x10000));
    // The mode outlasts this handle, so processed, line and echo input are switched on again for
    // what runs later.
    ASSERT_TRUE(SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
}

} // namespace
