// Full-screen rendering: the window rectangle on the terminal's alternate screen, redrawn cell by
// cell where it differs from what the terminal shows.
#include "console/cell_text.h"
#include "console/renderer.h"

#include <algorithm>

namespace platform::console {

void AppendCursorTo(SHORT x, SHORT y, std::string& out)
{
    out += "\x1b[" + std::to_string(y + 1) + ';' + std::to_string(x + 1) + 'H';
}

void AppendCursorState(const CONSOLE_CURSOR_INFO& info, std::string& out)
{
    if (!info.bVisible) {
        out += "\x1b[?25l";
        return;
    }
    out += info.dwSize >= 50 ? "\x1b[2 q" : "\x1b[4 q";
    out += "\x1b[?25h";
}

namespace {

constexpr WORD kUnknownAttribute = 0xFFFF; // never a shown column's attribute: forces a redraw
constexpr std::string_view kLeave = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l"; // then the main screen

class FullScreenRenderer : public Renderer {
public:
    void Begin(std::string& out) override
    {
        out += "\x1b[?1049h\x1b[0m\x1b[2J";
        Forget();
    }

    void Draw(ScreenBuffer& buffer, COORD terminal, std::string& out) override
    {
        buffer.TakeScrolledLines();
        if (terminal.X != m_size.X || terminal.Y != m_size.Y) {
            m_size = terminal;
            Forget();
        }
        out += "\x1b[?25l";
        m_attribute = kUnknownAttribute;
        for (SHORT y = 0; y < m_size.Y; ++y)
            DrawRow(buffer, y, out);
        out += "\x1b[0m";
        const SMALL_RECT& window = buffer.window;
        const SHORT x = SHORT(buffer.cursor.X - window.Left);
        const SHORT y = SHORT(buffer.cursor.Y - window.Top);
        if (x >= 0 && y >= 0 && x < m_size.X && y < m_size.Y && x <= window.Right - window.Left
            && y <= window.Bottom - window.Top) {
            AppendCursorTo(x, y, out);
            AppendCursorState(buffer.cursorInfo, out);
        }
    }

    void End(std::string& out) override { out += Abandon(); }

    std::string_view Abandon() const override { return kLeave; }

    void Forget() override
    {
        m_shown.assign(std::size_t(m_size.X) * std::size_t(m_size.Y), ShownColumn{U' ', kUnknownAttribute});
    }

    bool DrawBox(const std::vector<std::u16string>& rows, std::string& out) override
    {
        if (rows.empty() || rows.front().size() > std::size_t(m_size.X) || rows.size() > std::size_t(m_size.Y))
            return false;
        const SHORT left = SHORT((m_size.X - SHORT(rows.front().size())) / 2);
        const SHORT top = SHORT((m_size.Y - SHORT(rows.size())) / 2);
        out += "\x1b[?25l\x1b[0m";
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const SHORT y = SHORT(top + SHORT(row));
            AppendCursorTo(left, y, out);
            std::vector<ShownColumn> columns;
            for (char16_t unit : rows[row]) {
                const CHAR_INFO cell{{unit}, 0};
                AppendShownColumns(&cell, 1, columns);
            }
            for (std::size_t column = 0; column < columns.size(); ++column) {
                AppendColumnText(columns[column], out);
                Shown(SHORT(left + SHORT(column)), y).attribute = kUnknownAttribute; // drawn again after the box
            }
        }
        return true;
    }

private:
    ShownColumn& Shown(SHORT x, SHORT y) { return m_shown[std::size_t(y) * std::size_t(m_size.X) + std::size_t(x)]; }

    // Draws the columns of terminal row y that differ from what it shows. A wide character is drawn
    // whole whenever either of its columns differs; the terminal clears a wide character that a
    // narrow one overwrites, and such a column differs too.
    void DrawRow(const ScreenBuffer& buffer, SHORT y, std::string& out)
    {
        const std::vector<CHAR_INFO>& cells = CellsOf(buffer, y);
        m_row.clear();
        AppendShownColumns(cells.data(), cells.size(), m_row);
        bool placed = false; // the terminal cursor stands at the next column to draw
        for (SHORT x = 0; x < m_size.X; ++x) {
            const ShownColumn& column = m_row[std::size_t(x)];
            if (column == Shown(x, y)) {
                placed = false;
                continue;
            }
            SHORT at = x;
            if (column.character == kRightHalf) { // its wide character, unchanged, is drawn again
                Shown(x, y) = column;
                at = SHORT(x - 1);
                placed = false;
            }
            if (!placed)
                AppendCursorTo(at, y, out);
            const ShownColumn& drawn = m_row[std::size_t(at)];
            if (drawn.attribute != m_attribute)
                AppendAttribute(m_attribute = drawn.attribute, out);
            AppendColumnText(drawn, out);
            Shown(at, y) = drawn;
            const bool wide = at + 1 < m_size.X && m_row[std::size_t(at) + 1].character == kRightHalf;
            if (wide && at == x) {
                Shown(SHORT(x + 1), y) = m_row[std::size_t(x) + 1];
                ++x;
            }
            placed = x + 1 < m_size.X;
        }
    }

    // The cells terminal row y shows: the window's row, blank outside the window.
    std::vector<CHAR_INFO>& CellsOf(const ScreenBuffer& buffer, SHORT y)
    {
        const SMALL_RECT& window = buffer.window;
        m_cells.assign(std::size_t(m_size.X), BlankCell(0));
        if (y <= window.Bottom - window.Top) {
            const int width = std::min<int>(m_size.X, window.Right - window.Left + 1);
            std::copy_n(&buffer.At(window.Left, SHORT(window.Top + y)), width, m_cells.begin());
        }
        return m_cells;
    }

    COORD m_size{0, 0};
    std::vector<ShownColumn> m_shown; // what the terminal shows, row after row
    WORD m_attribute = kUnknownAttribute; // the terminal's attribute while drawing
    std::vector<CHAR_INFO> m_cells;
    std::vector<ShownColumn> m_row;
};

} // namespace

std::unique_ptr<Renderer> MakeFullScreenRenderer() { return std::make_unique<FullScreenRenderer>(); }

} // namespace platform::console
