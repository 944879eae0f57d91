// Inline rendering: the buffer's rows are printed into the terminal's own screen and scroll-back.
// Rows still on the terminal's screen are redrawn where they changed; rows that have scrolled
// into the scroll-back stay as they were last drawn. Each row is drawn explicitly from column 0,
// so a row of exactly the terminal's width never breaks into two.
//
// A terminal of another width rewraps the lines it holds, keeping the cursor on its row: the rows
// above the cursor's are its own from then on, like its scroll-back, and stay whole as it rewraps
// them again. The cursor's row, which the rewrap may have broken so that the cursor stands on a
// later piece of it, and the rows below it are drawn again from where that row now begins, over
// what the terminal made of them. Nothing is printed twice. A row keeps the cells a narrower
// terminal took from the buffer (its width follows the terminal's) and shows them again once the
// terminal is wide enough, for as long as the buffer leaves the row as it was.
#include "console/cell_text.h"
#include "console/renderer.h"

#include <algorithm>
#include <deque>

namespace platform::console {
namespace {

using Row = std::vector<ShownColumn>;

struct DrawnRow {
    Row shown; // what the row's terminal line shows
    Row whole; // when the buffer lost the row's cells from `lostFrom` on to a narrower terminal: the row before
    std::size_t lostFrom = 0;
};

constexpr std::string_view kAbandon = "\x1b[0m\x1b[0 q\x1b[?25h\r\n";

bool Significant(const ShownColumn& column)
{
    return column.character != U' ' || (column.attribute & 0xC0F0) != 0;
}

// The columns up to the row's last significant one: what the terminal holds of it.
std::size_t UsedColumns(const Row& row)
{
    std::size_t end = row.size();
    while (end > 0 && !Significant(row[end - 1]))
        --end;
    return end;
}

class InlineRenderer : public Renderer {
public:
    void Begin(std::string& out) override { out += '\r'; }

    void Draw(ScreenBuffer& buffer, COORD terminal, std::string& out) override
    {
        Shift(buffer.TakeScrolledLines());
        if (m_width != 0 && terminal.X != m_width)
            Rewrapped(terminal.X, out);
        m_width = terminal.X;
        const int width = std::min<int>(buffer.Size().X, terminal.X);
        const int target = std::min<int>(std::max<int>(buffer.cursor.Y, m_last), buffer.Size().Y - 1);
        Trim(target - terminal.Y + 1);
        out += "\x1b[?25l";
        for (int row = m_first; row <= target; ++row) {
            if (row > m_last) {
                MoveTo(m_last, out);
                out += "\r\n";
                m_cursorRow = ++m_last;
                m_rows.emplace_back();
            }
            if (row < 0)
                continue; // scrolled out of the buffer before it was drawn
            DrawnRow& drawn = m_rows[std::size_t(row - m_first)];
            Row columns = Fitted(Whole(drawn, RowOf(buffer, row, buffer.Size().X)), std::size_t(width));
            if (columns == drawn.shown)
                continue;
            MoveTo(row, out);
            DrawRow(columns, terminal.X, out);
            drawn.shown = std::move(columns);
        }
        MoveTo(std::clamp<int>(buffer.cursor.Y, m_first, m_last), out);
        out += '\r';
        // A hidden cursor waits at the start of its row, where a terminal that rewraps the row keeps it
        // on the row's first line whatever width it had when this reached it.
        m_cursorColumn = buffer.cursorInfo.bVisible ? std::min<int>(buffer.cursor.X, terminal.X - 1) : 0;
        if (m_cursorColumn > 0)
            out += "\x1b[" + std::to_string(m_cursorColumn) + 'C';
        AppendCursorState(buffer.cursorInfo, out);
    }

    void End(std::string& out) override
    {
        out += kPlainTerminal;
        if (!m_rows.empty() && m_cursorRow == m_last && UsedColumns(m_rows.back().shown) > 0)
            out += "\r\n";
    }

    // Whatever was drawn, the shell's prompt comes on a line of its own.
    std::string_view Abandon() const override { return kAbandon; }

    void Forget() override
    {
        for (DrawnRow& row : m_rows)
            row = DrawnRow();
    }

    void Resizing(const ScreenBuffer& buffer, COORD terminal) override
    {
        const std::size_t width = std::size_t(std::max<SHORT>(terminal.X, 1));
        if (width >= std::size_t(buffer.Size().X))
            return;
        for (int row = std::max(m_first, 0); row <= m_last && row < buffer.Size().Y; ++row) {
            DrawnRow& drawn = m_rows[std::size_t(row - m_first)];
            Row whole = Whole(drawn, RowOf(buffer, row, buffer.Size().X));
            const std::size_t cut = whole[width].character == kRightHalf ? width - 1 : width;
            if (UsedColumns(whole) <= cut)
                continue;
            drawn.lostFrom = drawn.whole.empty() ? cut : std::min(drawn.lostFrom, cut);
            drawn.whole = std::move(whole);
        }
    }

    // The child's output stays: the rows above the cursor's belong to the scroll-back now, and
    // drawing goes on from the cursor's row on the terminal's current line.
    void Resume(const ScreenBuffer& buffer) override
    {
        m_first = m_last = m_cursorRow = buffer.cursor.Y;
        m_cursorColumn = 0;
        m_rows.assign(1, DrawnRow());
    }

private:
    static Row RowOf(const ScreenBuffer& buffer, int row, int width)
    {
        Row columns;
        if (row < 0)
            return columns;
        columns.reserve(std::size_t(width));
        AppendShownColumns(&buffer.At(0, SHORT(row)), std::size_t(width), columns);
        return columns;
    }

    // The buffer's row with the cells it lost to a narrower terminal put back, while it has written
    // nothing into the row since: up to where it lost cells as it was, blank from there.
    static Row Whole(DrawnRow& drawn, Row columns)
    {
        if (drawn.whole.empty())
            return columns;
        const std::size_t from = std::min(drawn.lostFrom, columns.size());
        if (!std::equal(columns.begin(), columns.begin() + std::ptrdiff_t(from), drawn.whole.begin())
            || std::any_of(columns.begin() + std::ptrdiff_t(from), columns.end(), Significant)) {
            drawn.whole.clear();
            return columns;
        }
        Row whole = drawn.whole;
        if (columns.size() > whole.size())
            whole.insert(whole.end(), columns.begin() + std::ptrdiff_t(whole.size()), columns.end());
        return whole;
    }

    // The row's first `width` columns; a wide character cut in two leaves a blank.
    static Row Fitted(Row columns, std::size_t width)
    {
        if (columns.size() <= width)
            return columns;
        const bool cutInTwo = width > 0 && columns[width].character == kRightHalf;
        columns.resize(width);
        if (cutInTwo)
            columns.back().character = U' ';
        return columns;
    }

    static void DrawRow(const Row& columns, int terminalWidth, std::string& out)
    {
        out += '\r';
        const std::size_t end = UsedColumns(columns);
        WORD attribute = 0xFFFF;
        for (std::size_t x = 0; x < end; ++x) {
            if (columns[x].character == kRightHalf)
                continue; // drawn with the wide character before it
            if (columns[x].attribute != attribute)
                AppendAttribute(attribute = columns[x].attribute, out);
            AppendColumnText(columns[x], out);
        }
        out += "\x1b[0m";
        if (int(end) < terminalWidth)
            out += "\x1b[K";
    }

    // The terminal has rewrapped its lines to `width` columns. It keeps the cursor on its row, at the
    // same place in the line; when it broke the cursor's row, the cursor stands on a later piece, so
    // many rows below where the row begins now. There the row and those below it are drawn again:
    // first erased to the screen's end (from the second column, so that a terminal that keeps a
    // cleared screen in its scroll-back never sees the whole screen cleared), then given back their
    // lines, so the rows scrolled off by that go to the scroll-back as they would when printed.
    void Rewrapped(int width, std::string& out)
    {
        const Row& cursorRow = m_rows[std::size_t(m_cursorRow - m_first)].shown;
        const int used = int(UsedColumns(cursorRow));
        const int at = std::min(m_cursorColumn, used); // the terminal puts a cursor past the text at its end
        const int pieces = width > 0 ? at / width - (at > 0 && at == used && at % width == 0 ? 1 : 0) : 0;
        if (pieces > 0)
            out += "\x1b[" + std::to_string(pieces) + 'A';
        out += '\r';
        if (width > 1)
            out += "\x1b[C\x1b[J\r";
        const int below = m_last - m_cursorRow;
        for (int row = 0; row < below; ++row)
            out += "\r\n";
        if (below > 0)
            out += "\x1b[" + std::to_string(below) + 'A';
        m_rows.erase(m_rows.begin(), m_rows.begin() + (m_cursorRow - m_first));
        m_first = m_cursorRow;
        for (DrawnRow& row : m_rows)
            row.shown.clear();
    }

    // The buffer scrolled up by `lines`: every row moved up.
    void Shift(int lines)
    {
        m_first -= lines;
        m_last -= lines;
        m_cursorRow -= lines;
        Trim(0);
    }

    // Forgets rows above `top`: they are in the scroll-back now.
    void Trim(int top)
    {
        while (m_first < top && m_first < m_last) {
            m_rows.pop_front();
            ++m_first;
        }
    }

    void MoveTo(int row, std::string& out)
    {
        if (row < m_cursorRow)
            out += "\x1b[" + std::to_string(m_cursorRow - row) + 'A';
        else if (row > m_cursorRow)
            out += "\x1b[" + std::to_string(row - m_cursorRow) + 'B';
        m_cursorRow = row;
    }

    // Rows m_first..m_last are on the terminal's screen, m_rows holds what each shows; the terminal
    // cursor stands on m_cursorRow at m_cursorColumn, on a terminal m_width columns wide (0 until the
    // first draw).
    int m_first = 0;
    int m_last = 0;
    int m_cursorRow = 0;
    int m_cursorColumn = 0;
    int m_width = 0;
    std::deque<DrawnRow> m_rows{DrawnRow()};
};

} // namespace

std::unique_ptr<Renderer> MakeInlineRenderer() { return std::make_unique<InlineRenderer>(); }

} // namespace platform::console
