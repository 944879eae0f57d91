// The screens: resizing, rectangle writes with their wrapping and clipping, moves from the
// committed screen, and the packets that change the working screen.
#include "gorvat/ScreenMirror.h"
#include "gorvat/XolErrors.h"

#include <crypto++/queue.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace xol;

// Checks ScreenBuffer directly, then ScreenMirror through packet bodies put together by
// PacketBody. Expected contents are either spelled out as text read back with Row, or computed by
// RowByRow, a plain cell-by-cell model that serves as the reference for overlapping and wrapping
// rectangles. The mirror tests pass INVALID_HANDLE_VALUE and compare the working screen, which
// packets change, with the committed one, which moves read. Each test builds its own screens, so
// the tests depend on no order among themselves.
CHAR_INFO Cell(char16_t ch, WORD attributes = 0x0007) { return CHAR_INFO{{ch}, attributes}; }

// Row y of the screen as text.
std::u16string Row(const ScreenBuffer& screen, std::uint32_t y)
{
    std::u16string text;
    for (std::uint32_t x = 0; x < screen.Width(); ++x)
        text += screen.At(x, y).Char.UnicodeChar;
    return text;
}

// Blank means a space with attributes 0x0007, the same value Cell gives by default, so tests that
// look for untouched cells must write some other character.
bool IsBlank(const CHAR_INFO& cell) { return cell.Char.UnicodeChar == u' ' && cell.Attributes == 0x0007; }

TEST(ScreenBuffer, ResizeKeepsTheTopLeftBlock)
{
    ScreenBuffer screen(80, 25);
    screen.FillScreenCells(0, 0, 80, 25, Cell(u'x', 0x1F));
    screen.Resize(100, 30);
    // The old bottom right cell has to move in storage: index 24 * 80 + 79 = 1999 at width 80
    // becomes 24 * 100 + 79 = 2479 at width 100. The next two checks look just right of and just
    // below the old block.
    EXPECT_EQ(screen.At(79, 24).Char.UnicodeChar, u'x');
    EXPECT_TRUE(IsBlank(screen.At(80, 0)));
    EXPECT_TRUE(IsBlank(screen.At(0, 25)));
    screen.Resize(40, 10);
    EXPECT_EQ(screen.Cells().size(), 400u);
    EXPECT_EQ(Row(screen, 9), std::u16string(40, u'x'));
    // A zero dimension is accepted and leaves no cells, so the fill that follows must cope with an
    // empty grid.
    screen.Resize(0, 10);
    EXPECT_TRUE(screen.Cells().empty());
    screen.FillScreenCells(0, 0, 5, 5, Cell(u'y')); // nothing to change
    // Growing from the empty screen must give blanks; none of the earlier x cells may come back.
    screen.Resize(2, 2);
    EXPECT_TRUE(IsBlank(screen.At(1, 1)));
}

TEST(ScreenBuffer, SizesBeyondTheConsoleLimitAreRefusedAndLeaveTheBuffer)
{
    ScreenBuffer screen(3, 2);
    // A refused size must be detected before anything is changed: the 3 x 2 screen with its 6
    // cells is still there after both throws.
    EXPECT_THROW(screen.Resize(65535, 65535), XolScreenSizeError);
    EXPECT_THROW(screen.Resize(kMaxScreenDimension + 1, 1), XolScreenSizeError);
    EXPECT_EQ(screen.Width(), 3u);
    EXPECT_EQ(screen.Cells().size(), 6u);
    try {
        screen.Resize(40000, 25);
        // Without this line a Resize that throws nothing would pass unnoticed, as the message is
        // compared only in the handler.
        ADD_FAILURE() << "Resize(40000, 25) threw nothing";
    } catch (const XolScreenSizeError& error) {
        EXPECT_STREQ(error.what(), "Screen size 40000 x 25 is beyond the console's limit of 32766 x 32766");
    }
    // Within both dimensions, but more cells than a screen holds.
    EXPECT_NO_THROW(screen.Resize(32766, 128));
    // 32766 * 128 is 4194048 cells, just under the limit of 4194304; one more row makes 4226814
    // and is refused, although both dimensions are allowed.
    try {
        screen.Resize(32766, 129);
        ADD_FAILURE() << "Resize(32766, 129) threw nothing";
    } catch (const XolScreenSizeError& error) {
        EXPECT_STREQ(error.what(), "Screen size 32766 x 129 is beyond the viewer's limit of 4194304 cells");
    }
    // The height is that of the last accepted resize, not of the refused one.
    EXPECT_EQ(screen.Height(), 128u);
}

TEST(ScreenBuffer, WriteWrapsAtTheRightEdgeAndDropsBelowTheBottom)
{
    ScreenBuffer screen(80, 3);
    const CHAR_INFO cells[] = {Cell(u'a'), Cell(u'b'), Cell(u'c'), Cell(u'd'),
                               Cell(u'e'), Cell(u'f'), Cell(u'g'), Cell(u'h')};
    // Cells are placed by running index. Row one starts at 1 * 80 + 78 = 158, so its four cells
    // take 158 to 161, and 160 and 161 are the start of row 2. The second row starts at 238, and
    // its indexes 240 and 241 lie past the 240 cells of the grid.
    screen.WriteScreenCells(78, 1, 4, 2, cells);
    EXPECT_EQ(Row(screen, 1).substr(78), u"ab");
    EXPECT_EQ(Row(screen, 2).substr(0, 2), u"cd"); // the row's last two cells land on the next row
    EXPECT_EQ(Row(screen, 2).substr(78), u"ef");   // the last row's overflow is dropped
    EXPECT_TRUE(IsBlank(screen.At(0, 0)));
}

// The rows of a rectangle written one after another, cell by cell: what every write must leave.
std::vector<char16_t> RowByRow(std::uint32_t gridWidth, std::uint32_t gridHeight, const std::vector<char16_t>& source,
                               std::uint32_t sourceWidth, int left, int top, int sx, int sy, int width, int height)
{
    std::vector<char16_t> grid(std::size_t(gridWidth) * gridHeight, u' ');
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // The sum is taken in 64 bits and compared only with the size of the whole grid, so a
            // column past the right edge continues on the next row instead of being cut off.
            const std::uint64_t index = std::uint64_t(top + r) * gridWidth + left + c;
            // Reading wraps in the same way: with a source 6 wide, sx 1 and sy 0, column c = 5
            // reads index 6, the first cell of source row 1.
            const std::uint64_t from = std::uint64_t(sy + r) * sourceWidth + sx + c;
            // A cell whose source index is past the end is skipped, so it keeps what an earlier
            // row stored, or the initial space.
            if (index < grid.size() && from < source.size())
                grid[index] = source[from];
        }
    return grid;
}

// Rows wider than the grid overlap; each cell keeps what the last row reaching it stored, and a
// rectangle of 65535 x 65535 over a large grid costs no more than the grid.
TEST(ScreenBuffer, OverlappingRowsLeaveWhatTheLastRowStored)
{
    // The grid is 5 x 4 and the source 6 x 5. The fourth case is exactly as wide as the grid and
    // its second row falls below it; the last one starts at source index 5 * 6 + 2 = 32, past the
    // 30 source cells, and so must leave the grid blank.
    struct Case {
        int left, top, sx, sy, width, height;
    } cases[] = {{0, 0, 0, 0, 7, 3}, {2, 1, 1, 0, 9, 4}, {4, 0, 0, 2, 12, 6}, {0, 3, 3, 1, 5, 2},
                 {1, 1, 0, 0, 30, 9}, {0, 0, 2, 5, 11, 7}};
    const std::uint32_t gridWidth = 5, gridHeight = 4, sourceWidth = 6, sourceHeight = 5;
    std::vector<char16_t> source;
    ScreenBuffer committed(sourceWidth, sourceHeight);
    std::vector<CHAR_INFO> cells;
    for (std::uint32_t i = 0; i < sourceWidth * sourceHeight; ++i) {
        // The 30 characters are all different, so a cell copied from a wrong place shows up in the
        // comparison.
        source.push_back(char16_t(u'A' + i));
        cells.push_back(Cell(char16_t(u'A' + i)));
    }
    committed.WriteScreenCells(0, 0, WORD(sourceWidth), WORD(sourceHeight), cells.data());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        // A fresh blank target for each case, matching the spaces RowByRow starts from.
        ScreenBuffer moved(gridWidth, gridHeight);
        moved.MoveScreenCells(committed, WORD(c.left), WORD(c.top), WORD(c.sx), WORD(c.sy), WORD(c.width),
                            WORD(c.height));
        std::vector<char16_t> written;
        for (const CHAR_INFO& cell : moved.Cells())
            written.push_back(cell.Char.UnicodeChar);
        EXPECT_EQ(written, RowByRow(gridWidth, gridHeight, source, sourceWidth, c.left, c.top, c.sx, c.sy, c.width,
                                    c.height));
        // A write takes its cells as a source as wide as the rectangle.
        std::vector<char16_t> text(std::size_t(c.width) * c.height);
        std::vector<CHAR_INFO> given;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The letters repeat after 26 because a rectangle here has up to 30 * 9 = 270 cells.
            text[i] = char16_t(u'a' + i % 26);
            given.push_back(Cell(text[i]));
        }
        ScreenBuffer direct(gridWidth, gridHeight);
        direct.WriteScreenCells(WORD(c.left), WORD(c.top), WORD(c.width), WORD(c.height), given.data());
        written.clear();
        for (const CHAR_INFO& cell : direct.Cells())
            written.push_back(cell.Char.UnicodeChar);
        EXPECT_EQ(written, RowByRow(gridWidth, gridHeight, text, std::uint32_t(c.width), c.left, c.top, 0, 0, c.width,
                                    c.height));
    }
    // 128 * 32766 is 4194048 cells, nearly the largest screen allowed, while the rectangle spans
    // more than four billion; handling it cell by cell would make this test very slow.
    ScreenBuffer large(128, 32766), copy(128, 32766);
    large.FillScreenCells(0, 0, 65535, 65535, Cell(u'f'));
    copy.MoveScreenCells(large, 0, 0, 0, 0, 65535, 65535);
    EXPECT_EQ(copy.At(127, 32765).Char.UnicodeChar, u'f');
}

TEST(ScreenBuffer, FarCoordinatesStayOutsideTheGrid)
{
    ScreenBuffer screen(kMaxScreenDimension, 1);
    // The indexes run from about 2.1 to 4.3 billion, beyond the range of a signed 32-bit integer;
    // one that wrapped around could land in the single row.
    screen.FillScreenCells(65535, 65535, 65535, 65535, Cell(u'z')); // every index is beyond the grid
    for (const CHAR_INFO& cell : screen.Cells())
        ASSERT_TRUE(IsBlank(cell));
}

// A packet body after its type byte.
class PacketBody {
public:
    PacketBody& W(WORD value)
    {
        // Words go in low byte first, so 0x004E becomes 4E 00.
        const CryptoPP::byte bytes[] = {CryptoPP::byte(value), CryptoPP::byte(value >> 8)};
        m_queue.Put(bytes, 2);
        return *this;
    }
    // A cell takes four bytes, the character before its attributes.
    PacketBody& C(char16_t ch, WORD attributes = 0x0007) { return W(ch).W(attributes); }
    CryptoPP::ByteQueue& Queue() { return m_queue; }

private:
    CryptoPP::ByteQueue m_queue;
};

TEST(ScreenMirror, MoveTakesItsCellsFromTheCommittedScreen)
{
    ScreenMirror mirror(INVALID_HANDLE_VALUE);
    mirror.ResizeScreens(4, 2);
    PacketBody fill;
    // Left 0, top 1, width 4, height 1, then the one cell to fill with.
    fill.W(0).W(1).W(4).W(1).C(u'n');
    mirror.ApplyPacket(kFillPacket, fill.Queue()); // the working screen only
    PacketBody move;
    // Destination column and row come first, then source column and row, then width and height:
    // row 1 is moved onto row 0. Had the move read the working screen, row 0 would now show n.
    move.W(0).W(0).W(0).W(1).W(4).W(1);
    mirror.ApplyPacket(kMovePacket, move.Queue());
    EXPECT_EQ(Row(mirror.Working(), 0), u"    "); // the committed screen's blank row, not the new one
    EXPECT_EQ(Row(mirror.Working(), 1), u"nnnn");
}

TEST(ScreenMirror, ResizeAndWritePackets)
{
    ScreenMirror mirror(INVALID_HANDLE_VALUE);
    PacketBody resize;
    resize.W(3).W(2);
    mirror.ApplyPacket(kResizePacket, resize.Queue());
    // A resize packet reaches the committed screen too, unlike the write below, which leaves it
    // blank.
    EXPECT_EQ(mirror.Committed().Cells().size(), 6u);
    PacketBody write;
    // The rectangle starts at column 1 of row 0 and is 2 x 2; its cells follow row by row, so the
    // fourth one, with attributes 0x4E, lands at (2, 1).
    write.W(1).W(0).W(2).W(2).C(u'a').C(u'b').C(u'c').C(u'd', 0x4E);
    mirror.ApplyPacket(kWritePacket, write.Queue());
    EXPECT_EQ(Row(mirror.Working(), 0), u" ab");
    EXPECT_EQ(Row(mirror.Working(), 1), u" cd");
    EXPECT_EQ(mirror.Working().At(2, 1).Attributes, 0x4E);
    EXPECT_EQ(Row(mirror.Committed(), 0), u"   ");
    PacketBody unknown;
    unknown.W(1);
    // A type that is not known must be passed over without an exception.
    mirror.ApplyPacket(9, unknown.Queue());
}

TEST(ScreenMirror, ShortPacketsChangeNothing)
{
    struct Case {
        BYTE type;
        std::vector<WORD> words;
    };
    // The resize, fill and move bodies are one word short: a missing height, a missing attribute
    // word and a missing move height.
    const Case cases[] = {
        {kResizePacket, {5}},
        {kFillPacket, {0, 0, 1, 1, u'x'}},
        {kMovePacket, {0, 0, 1, 1, 1}},
        {kWritePacket, {0, 0, 2, 1, u'x', 7}},             // one cell of two
        {kWritePacket, {0, 0, 0xFFFF, 0xFFFF, u'x', 7}},   // declares 16 GB of cells: refused before allocating
    };
    for (const Case& c : cases) {
        ScreenMirror mirror(INVALID_HANDLE_VALUE);
        mirror.ResizeScreens(2, 1);
        PacketBody body;
        for (WORD w : c.words)
            body.W(w);
        EXPECT_THROW(mirror.ApplyPacket(c.type, body.Queue()), XolDecodeError) << int(c.type);
        // The resize case matters here: its width of 5 is readable, yet it must not be applied
        // before the height has been read.
        EXPECT_EQ(Row(mirror.Working(), 0), u"  ");
        EXPECT_EQ(mirror.Working().Width(), 2u);
    }
}

TEST(ScreenMirror, WriteWithNoCellsChangesNothing)
{
    ScreenMirror mirror(INVALID_HANDLE_VALUE);
    mirror.ResizeScreens(2, 1);
    PacketBody write;
    // Width 0 times height 7 makes no cells, so a body that ends after the four words is complete
    // and must not raise a decode error.
    write.W(0).W(0).W(0).W(7);
    mirror.ApplyPacket(kWritePacket, write.Queue());
    EXPECT_EQ(Row(mirror.Working(), 0), u"  ");
}

} // namespace
