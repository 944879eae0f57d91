// ScrollConsoleScreenBufferW on a small buffer: what moves where, what is filled, what is clipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

// The case rectangles and expected pictures below are written out for 6 by 4, so these sizes can't
// change alone. The 24 cells use 'a' to 'x' once each, so a cell that lands in the wrong place
// shows.
constexpr SHORT kWidth = 6, kHeight = 4;
// Outside 0x10 to 0x27, the attributes of 'a' to 'x', so a filled cell can't pass for a moved one.
constexpr WORD kFillAttribute = 0x4E;
using Picture = std::array<std::u16string_view, kHeight>;

// Cell (x, y) starts as letter 'a' + y * 6 + x with attribute 0x10 + the same number.
const Picture kStart = {u"abcdef", u"ghijkl", u"mnopqr", u"stuvwx"};

// Depends on the letter and not on the position, so a moved cell has to bring its attribute along:
// 'h' is letter 7 and has 0x17 wherever it lands.
WORD AttributeOfLetter(char16_t letter) { return WORD(0x10 + (letter - u'a')); }

class ConsoleScroll : public testing::Test {
protected:
    void SetUp() override
    {
        m_handle = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(m_handle, INVALID_HANDLE_VALUE);
        // SMALL_RECT bounds are inclusive, hence the minus one, while the buffer size is a count.
        // The window is shrunk first because a console buffer can't be made smaller than its
        // window.
        const SMALL_RECT window{0, 0, kWidth - 1, kHeight - 1};
        ASSERT_TRUE(SetConsoleWindowInfo(m_handle, TRUE, &window));
        ASSERT_TRUE(SetConsoleScreenBufferSize(m_handle, {kWidth, kHeight}));
        CHAR_INFO cells[kWidth * kHeight];
        for (int i = 0; i < kWidth * kHeight; ++i) {
            cells[i].Char.UnicodeChar = kStart[i / kWidth][i % kWidth];
            cells[i].Attributes = AttributeOfLetter(cells[i].Char.UnicodeChar);
        }
        SMALL_RECT region{0, 0, kWidth - 1, kHeight - 1};
        ASSERT_TRUE(WriteConsoleOutputW(m_handle, cells, {kWidth, kHeight}, {0, 0}, &region));
    }
    void TearDown() override { CloseHandle(m_handle); }

    // The buffer's characters; every attribute must be its letter's, or the fill's on a '.'.
    Picture Read()
    {
        CHAR_INFO cells[kWidth * kHeight]{};
        SMALL_RECT region{0, 0, kWidth - 1, kHeight - 1};
        EXPECT_TRUE(ReadConsoleOutputW(m_handle, cells, {kWidth, kHeight}, {0, 0}, &region));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const CHAR_INFO& cell = cells[y * kWidth + x];
                m_rows[y][x] = cell.Char.UnicodeChar;
                // The character read decides which attribute is right, so a test that writes dots
                // itself must also give them kFillAttribute before it calls Read.
                const WORD expected = cell.Char.UnicodeChar == u'.' ? kFillAttribute : AttributeOfLetter(cell.Char.UnicodeChar);
                EXPECT_EQ(cell.Attributes, expected) << "cell " << x << "," << y;
            }
        // Views into m_rows, not copies: the next Read changes what an earlier Picture shows, and
        // a Picture must not outlive the fixture.
        return {m_rows[0], m_rows[1], m_rows[2], m_rows[3]};
    }

    HANDLE m_handle = nullptr;
    std::array<std::u16string, kHeight> m_rows{std::u16string(kWidth, u' '), std::u16string(kWidth, u' '),
                                               std::u16string(kWidth, u' '), std::u16string(kWidth, u' ')};
};

struct ScrollCase {
    const char* name;
    SMALL_RECT scroll;
    // Empty means a null clip pointer, which leaves the whole buffer open to the scroll.
    std::optional<SMALL_RECT> clip;
    COORD destination;
    Picture after;
};

const CHAR_INFO kFill{{u'.'}, kFillAttribute};

// In "down_right_inside", columns 1 to 3 of rows 1 and 2 ("hij", "nop") land at (2,2). Row 1 loses
// all three, giving "g...kl"; in row 2 only column 1 is filled, since columns 2 to 4 take "hij",
// giving "m.hijr". In "clip_excludes_source" the clip starts at row 2, so "ab" is copied to row 3
// yet row 0 isn't filled.
const ScrollCase kScrollCases[] = {
    // Overlapping moves in each direction: the source is read whole before it is overwritten.
    {"up_whole_rows", {0, 1, 5, 3}, {}, {0, 0}, {u"ghijkl", u"mnopqr", u"stuvwx", u"......"}},
    {"down_whole_rows", {0, 0, 5, 2}, {}, {0, 1}, {u"......", u"abcdef", u"ghijkl", u"mnopqr"}},
    {"left_overlapping", {2, 0, 5, 3}, {}, {0, 0}, {u"cdef..", u"ijkl..", u"opqr..", u"uvwx.."}},
    {"right_overlapping", {0, 0, 3, 3}, {}, {2, 0}, {u"..abcd", u"..ghij", u"..mnop", u"..stuv"}},
    {"down_right_inside", {1, 1, 3, 2}, {}, {2, 2}, {u"abcdef", u"g...kl", u"m.hijr", u"stnopx"}},
    {"up_left_inside", {2, 1, 4, 3}, {}, {1, 0}, {u"aijkef", u"gopq.l", u"muvw.r", u"st...x"}},
    // Vertical scrolls of the whole buffer, with and without a clip rectangle covering it.
    {"whole_buffer_up", {0, 0, 5, 3}, {}, {0, -1}, {u"ghijkl", u"mnopqr", u"stuvwx", u"......"}},
    {"whole_buffer_down_two", {0, 0, 5, 3}, SMALL_RECT{0, 0, 5, 3}, {0, 2}, {u"......", u"......", u"abcdef", u"ghijkl"}},
    {"whole_buffer_up_by_its_height", {0, 0, 5, 3}, {}, {0, -4}, {u"......", u"......", u"......", u"......"}},
    // Only the part of the source the destination leaves is filled.
    {"onto_itself", {0, 0, 5, 3}, {}, {0, 0}, {u"abcdef", u"ghijkl", u"mnopqr", u"stuvwx"}},
    // The clip rectangle bounds both the fill and the move.
    {"clip_limits_move_and_fill", {0, 1, 5, 3}, SMALL_RECT{1, 0, 4, 3}, {0, 0}, {u"ahijkf", u"gnopql", u"mtuvwr", u"s....x"}},
    {"clip_drops_moved_cells", {0, 0, 2, 1}, SMALL_RECT{0, 0, 5, 2}, {3, 2}, {u"...def", u"...jkl", u"mnoabc", u"stuvwx"}},
    {"clip_excludes_source", {0, 0, 1, 0}, SMALL_RECT{0, 2, 5, 3}, {0, 3}, {u"abcdef", u"ghijkl", u"mnopqr", u"abuvwx"}},
    {"clip_past_the_edges", {0, 1, 5, 3}, SMALL_RECT{-5, -5, 20, 20}, {0, 0}, {u"ghijkl", u"mnopqr", u"stuvwx", u"......"}},
    {"clip_outside_the_buffer", {0, 1, 5, 3}, SMALL_RECT{10, 10, 12, 12}, {0, 0}, {u"abcdef", u"ghijkl", u"mnopqr", u"stuvwx"}},
    // Cells moved past the buffer's edges are lost; a source past them is cut at them.
    {"destination_off_top_left", {0, 0, 5, 3}, {}, {-2, -1}, {u"ijkl..", u"opqr..", u"uvwx..", u"......"}},
    {"destination_off_bottom_right", {0, 0, 5, 3}, {}, {4, 3}, {u"......", u"......", u"......", u"....ab"}},
    {"destination_far_outside", {0, 0, 5, 3}, {}, {-32768, 32767}, {u"......", u"......", u"......", u"......"}},
    {"source_past_bottom_right", {3, 2, 40, 40}, {}, {0, 0}, {u"pqrdef", u"vwxjkl", u"mno...", u"stu..."}},
};

class ConsoleScrollCases : public ConsoleScroll, public testing::WithParamInterface<ScrollCase> {};

TEST_P(ConsoleScrollCases, MovesClipsAndFills)
{
    const ScrollCase& c = GetParam();
    ASSERT_TRUE(ScrollConsoleScreenBufferW(m_handle, &c.scroll, c.clip ? &*c.clip : nullptr, c.destination, &kFill));
    const Picture after = Read();
    for (int y = 0; y < kHeight; ++y)
        EXPECT_EQ(after[y], c.after[y]) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleScrollCases, testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleScroll, RowsScrolledRoundStayInOrderForRunsWritesAndResizing)
{
    const SMALL_RECT whole{0, 0, kWidth - 1, kHeight - 1};
    // The rows become "ghijkl", "mnopqr", "stuvwx" and "......"; the calls below must all see them
    // in this order.
    ASSERT_TRUE(ScrollConsoleScreenBufferW(m_handle, &whole, nullptr, {0, -1}, &kFill));
    DWORD done = 0;
    // Cell (4,2) is 2 * 6 + 4 = 16 in row order, so "XYZ" replaces "wx" and the first dot of the
    // last row.
    ASSERT_TRUE(WriteConsoleOutputCharacterW(m_handle, u"XYZ", 3, {4, 2}, &done)); // across rows 2 and 3
    // Prepares for the dots written below: Read accepts a '.' only with the fill attribute, and
    // writing characters leaves attributes alone.
    ASSERT_TRUE(FillConsoleOutputAttribute(m_handle, kFillAttribute, 3, {4, 2}, &done));
    std::u16string cells(64, u'?');
    ASSERT_TRUE(ReadConsoleOutputCharacterW(m_handle, cells.data(), DWORD(cells.size()), {0, 0}, &done));
    EXPECT_EQ(done, DWORD(kWidth * kHeight));
    EXPECT_EQ(cells.substr(0, done), u"ghijklmnopqrstuvXYZ.....");
    ASSERT_TRUE(WriteConsoleOutputCharacterW(m_handle, u"...", 3, {4, 2}, &done));
    EXPECT_EQ(Read(), (Picture{u"ghijkl", u"mnopqr", u"stuv..", u"......"}));
    // A console write past the last row scrolls once more; a larger buffer keeps the rows in place.
    ASSERT_TRUE(SetConsoleCursorPosition(m_handle, {0, kHeight - 1}));
    ASSERT_TRUE(WriteConsoleW(m_handle, u"\n", 1, &done, nullptr));
    // The line feed pushed "ghijkl" out and added a row of spaces, not of kFill. The fifth row is
    // blank too, hence 2 * 6 spaces after the 18 older cells.
    ASSERT_TRUE(SetConsoleScreenBufferSize(m_handle, {kWidth, kHeight + 1}));
    ASSERT_TRUE(ReadConsoleOutputCharacterW(m_handle, cells.data(), DWORD(cells.size()), {0, 0}, &done));
    EXPECT_EQ(cells.substr(0, done), u"mnopqrstuv........" + std::u16string(2 * kWidth, u' ')); // blank rows
}

TEST_F(ConsoleScroll, RefusedCallsLeaveTheBufferAndSayWhy)
{
    // The rectangle outside starts at column 10 of a 6-column buffer, and inverted has its left at
    // 3 and its right at 1. A source only partly outside isn't refused: "source_past_bottom_right"
    // succeeds.
    const SMALL_RECT inside{0, 0, 2, 2}, outside{10, 0, 12, 2}, inverted{3, 0, 1, 2};
    struct Refused {
        const SMALL_RECT* scroll;
        const CHAR_INFO* fill;
    };
    for (const Refused& r : {Refused{nullptr, &kFill}, Refused{&inside, nullptr}, Refused{&outside, &kFill},
                             Refused{&inverted, &kFill}}) {
        SetLastError(0);
        EXPECT_FALSE(ScrollConsoleScreenBufferW(m_handle, r.scroll, nullptr, {1, 1}, r.fill));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // A valid handle of the wrong kind: the handle is what gets refused, as the other arguments
    // are good.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetLastError(0);
    EXPECT_FALSE(ScrollConsoleScreenBufferW(event, &inside, nullptr, {1, 1}, &kFill));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(event);
    // Moving the rectangle inside to (1,1) would have changed the picture, so an equal one shows
    // that nothing was moved or filled.
    EXPECT_EQ(Read(), kStart);
}

} // namespace
