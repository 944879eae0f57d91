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

constexpr WORD kUnknownAttribute = 0xFFFF; // never a cell's attribute: forces a redraw
constexpr std::string_view kLeave = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l"; // then the main screen

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b)
{
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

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
        WORD attribute = kUnknownAttribute;
        for (SHORT y = 0; y < m_size.Y; ++y) {
            bool placed = false;
            for (SHORT x = 0; x < m_size.X; ++x) {
                const CHAR_INFO cell = CellAt(buffer, x, y);
                CHAR_INFO& shown = m_shown[std::size_t(y) * std::size_t(m_size.X) + std::size_t(x)];
                if (SameCell(cell, shown)) {
                    placed = false;
                    continue;
                }
                if (!placed)
                    AppendCursorTo(x, y, out);
                if (cell.Attributes != attribute)
                    AppendAttribute(attribute = cell.Attributes, out);
                AppendCellText(cell.Char.UnicodeChar, out);
                shown = cell;
                placed = x + 1 < m_size.X;
            }
        }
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
        CHAR_INFO unknown{};
        unknown.Attributes = kUnknownAttribute;
        m_shown.assign(std::size_t(m_size.X) * std::size_t(m_size.Y), unknown);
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
            for (std::size_t column = 0; column < rows[row].size(); ++column) {
                AppendCellText(rows[row][column], out);
                m_shown[std::size_t(y) * std::size_t(m_size.X) + std::size_t(left) + column].Attributes =
                    kUnknownAttribute; // drawn again from the buffer after the box
            }
        }
        return true;
    }

private:
    // The cell the terminal shows at (x, y): the window's cell, blank outside the window.
    static CHAR_INFO CellAt(const ScreenBuffer& buffer, SHORT x, SHORT y)
    {
        const SMALL_RECT& window = buffer.window;
        if (x > window.Right - window.Left || y > window.Bottom - window.Top)
            return BlankCell(0);
        return buffer.At(SHORT(window.Left + x), SHORT(window.Top + y));
    }

    COORD m_size{0, 0};
    std::vector<CHAR_INFO> m_shown;
};

} // namespace

std::unique_ptr<Renderer> MakeFullScreenRenderer() { return std::make_unique<FullScreenRenderer>(); }

} // namespace platform::console
