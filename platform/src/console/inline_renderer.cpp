// Inline rendering: the buffer's rows are printed into the terminal's own screen and scroll-back.
// Rows still on the terminal's screen are redrawn where they changed; rows that have scrolled
// into the scroll-back stay as they were last drawn. Each row is drawn explicitly from column 0,
// so a row of exactly the terminal's width never breaks into two.
#include "console/cell_text.h"
#include "console/renderer.h"

#include <algorithm>
#include <deque>

namespace platform::console {
namespace {

using Row = std::vector<CHAR_INFO>;

constexpr std::string_view kAbandon = "\x1b[0m\x1b[0 q\x1b[?25h\r\n";

bool Significant(const CHAR_INFO& cell)
{
    return cell.Char.UnicodeChar != u' ' || (cell.Attributes & 0xC0F0) != 0;
}

bool SameRow(const Row& a, const Row& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](const CHAR_INFO& x, const CHAR_INFO& y) {
               return x.Char.UnicodeChar == y.Char.UnicodeChar && x.Attributes == y.Attributes;
           });
}

class InlineRenderer : public Renderer {
public:
    void Begin(std::string& out) override { out += '\r'; }

    void Draw(ScreenBuffer& buffer, COORD terminal, std::string& out) override
    {
        Shift(buffer.TakeScrolledLines());
        const int width = std::min<int>(buffer.Size().X, terminal.X);
        const int target = std::min<int>(std::max<int>(buffer.cursor.Y, m_last), buffer.Size().Y - 1);
        Trim(target - terminal.Y + 1);
        out += "\x1b[?25l";
        for (int row = m_first; row <= target; ++row) {
            if (row > m_last) {
                MoveTo(m_last, out);
                out += "\r\n";
                m_cursorRow = ++m_last;
                m_shown.emplace_back();
            }
            if (row < 0)
                continue; // scrolled out of the buffer before it was drawn
            Row cells = RowOf(buffer, row, width);
            Row& shown = m_shown[std::size_t(row - m_first)];
            if (SameRow(cells, shown))
                continue;
            MoveTo(row, out);
            DrawRow(cells, terminal.X, out);
            shown = std::move(cells);
        }
        MoveTo(std::clamp<int>(buffer.cursor.Y, m_first, m_last), out);
        out += '\r';
        const int column = std::min<int>(buffer.cursor.X, terminal.X - 1);
        if (column > 0)
            out += "\x1b[" + std::to_string(column) + 'C';
        AppendCursorState(buffer.cursorInfo, out);
    }

    void End(std::string& out) override
    {
        out += kPlainTerminal;
        if (!m_shown.empty() && m_cursorRow == m_last && !m_shown.back().empty()
            && std::any_of(m_shown.back().begin(), m_shown.back().end(), Significant))
            out += "\r\n";
    }

    // Whatever was drawn, the shell's prompt comes on a line of its own.
    std::string_view Abandon() const override { return kAbandon; }

    void Forget() override
    {
        for (Row& row : m_shown)
            row.clear();
    }

    // The child's output stays: the rows above the cursor's belong to the scroll-back now, and
    // drawing goes on from the cursor's row on the terminal's current line.
    void Resume(const ScreenBuffer& buffer) override
    {
        m_first = m_last = m_cursorRow = buffer.cursor.Y;
        m_shown.assign(1, Row());
    }

private:
    static Row RowOf(const ScreenBuffer& buffer, int row, int width)
    {
        Row cells;
        if (row < 0)
            return cells;
        cells.reserve(std::size_t(width));
        for (int x = 0; x < width; ++x)
            cells.push_back(buffer.At(SHORT(x), SHORT(row)));
        return cells;
    }

    static void DrawRow(const Row& cells, int terminalWidth, std::string& out)
    {
        out += '\r';
        std::size_t end = cells.size();
        while (end > 0 && !Significant(cells[end - 1]))
            --end;
        WORD attribute = 0xFFFF;
        for (std::size_t x = 0; x < end; ++x) {
            if (cells[x].Attributes != attribute)
                AppendAttribute(attribute = cells[x].Attributes, out);
            AppendCellText(cells[x].Char.UnicodeChar, out);
        }
        out += "\x1b[0m";
        if (int(end) < terminalWidth)
            out += "\x1b[K";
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
            m_shown.pop_front();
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

    // Rows m_first..m_last are on the terminal's screen, m_shown holds what each shows.
    int m_first = 0;
    int m_last = 0;
    int m_cursorRow = 0;
    std::deque<Row> m_shown{Row()};
};

} // namespace

std::unique_ptr<Renderer> MakeInlineRenderer() { return std::make_unique<InlineRenderer>(); }

} // namespace platform::console
