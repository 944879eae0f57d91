// Screen-buffer cells and the processed-output rules of console writes.
#include "console/screen_buffer.h"

#include <terminal_columns.h>

#include <algorithm>

namespace platform::console {

namespace {
// Stores console output as cells in one flat array, whose rows are found through m_rowStarts.
// WriteText hands units to PutUnit, which stores them with SetCells and moves the cursor with
// Advance; a full row leads to NewLine and, on the last row, to ScrollUp. Scrolling permutes the
// row table, so code that walks several rows must look up each one through At or Index. Cell
// access checks no range: coordinates must already lie inside the buffer.
constexpr SHORT kTabWidth = 8;
}

CHAR_INFO BlankCell(WORD attribute)
{
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = u' ';
    cell.Attributes = attribute;
    return cell;
}

ScreenBuffer::ScreenBuffer(COORD size, COORD windowSize)
    : m_size(size), m_cells(std::size_t(size.X) * std::size_t(size.Y), BlankCell(kDefaultAttribute))
{
    // Right and Bottom are inclusive: an 80 by 25 window gives {0, 0, 79, 24}.
    window = {0, 0, SHORT(std::min(windowSize.X, size.X) - 1), SHORT(std::min(windowSize.Y, size.Y) - 1)};
    ResetRowStarts();
}

// Puts the table back in plain order, forgetting any rotation, so it fits only when the cells
// themselves lie in row order, as after construction or the copy in Resize.
void ScreenBuffer::ResetRowStarts()
{
    m_rowStarts.resize(std::size_t(m_size.Y));
    for (std::size_t y = 0; y < m_rowStarts.size(); ++y)
        m_rowStarts[y] = std::uint32_t(y * std::size_t(m_size.X));
}

bool ScreenBuffer::Contains(COORD cell) const
{
    return cell.X >= 0 && cell.Y >= 0 && cell.X < m_size.X && cell.Y < m_size.Y;
}

DWORD ScreenBuffer::CellsFrom(COORD start) const
{
    // In an 80 by 25 buffer, start (10, 24) gives 1 * 80 - 10 = 70. The start must be inside the
    // buffer.
    return DWORD(std::size_t(m_size.Y - start.Y) * std::size_t(m_size.X) - std::size_t(start.X));
}

void ScreenBuffer::RotateRows(SHORT top, SHORT bottom, SHORT up)
{
    const auto first = m_rowStarts.begin() + top, end = m_rowStarts.begin() + bottom + 1;
    // up must not be negative; a downward move by n is passed as the row count minus n. With rows
    // 0 to 4 and up 1, row 4 then shows the former row 0.
    std::rotate(first, first + up % (end - first), end);
}

bool ScreenBuffer::Resize(COORD size)
{
    if (size.X <= 0 || size.Y <= 0 || size.X > kMaxDimension || size.Y > kMaxDimension)
        return false;
    const SHORT windowWidth = SHORT(window.Right - window.Left + 1), windowHeight = SHORT(window.Bottom - window.Top + 1);
    // The window keeps its size here, so a caller that wants a smaller buffer has to shrink the
    // window first, as FitTerminal does.
    if (windowWidth > size.X || windowHeight > size.Y)
        return false;
    std::vector<CHAR_INFO> cells(std::size_t(size.X) * std::size_t(size.Y), BlankCell(kDefaultAttribute));
    const SHORT keepX = std::min(size.X, m_size.X);
    const SHORT keepY = std::min(size.Y, m_size.Y);
    for (SHORT y = 0; y < keepY; ++y) {
        CHAR_INFO* row = &cells[std::size_t(y) * std::size_t(size.X)];
        // Reading through Index copies rows in their visible order, whatever rotation the old
        // table held.
        std::copy_n(&m_cells[Index(0, y)], keepX, row);
        CHAR_INFO& last = row[keepX - 1];
        if (keepX < m_size.X && (last.Attributes & COMMON_LVB_LEADING_BYTE)) // its trailing half is cut off
            last = BlankCell(WORD(last.Attributes & ~(COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE)));
    }
    m_cells.swap(cells);
    // ResetRowStarts computes from m_size, so the new size must be in place before it.
    m_size = size;
    ResetRowStarts();
    cursor.X = std::min<SHORT>(cursor.X, SHORT(size.X - 1));
    cursor.Y = std::min<SHORT>(cursor.Y, SHORT(size.Y - 1));
    // A window 80 wide at column 40 moves to column 20 when the new width is 100.
    window.Left = std::min<SHORT>(window.Left, SHORT(size.X - windowWidth));
    window.Top = std::min<SHORT>(window.Top, SHORT(size.Y - windowHeight));
    window.Right = SHORT(window.Left + windowWidth - 1);
    window.Bottom = SHORT(window.Top + windowHeight - 1);
    return true;
}

bool ScreenBuffer::SetWindow(const SMALL_RECT& rect)
{
    if (rect.Left < 0 || rect.Top < 0 || rect.Right < rect.Left || rect.Bottom < rect.Top
        || rect.Right >= m_size.X || rect.Bottom >= m_size.Y)
        return false;
    window = rect;
    return true;
}

void ScreenBuffer::FitTerminal(COORD terminal)
{
    // One cell only, so that Resize does not refuse a terminal smaller than the old window.
    window = {0, 0, 0, 0};
    const COORD size{terminal.X, std::max(m_size.Y, terminal.Y)};
    Resize(size);
    // The cursor's row becomes the window's last unless it is nearer the top: with cursor.Y 30 and
    // 24 terminal rows, top is 7 and the window shows rows 7 to 30.
    const SHORT top = std::clamp<SHORT>(SHORT(cursor.Y - terminal.Y + 1), 0, SHORT(size.Y - terminal.Y));
    window = {0, std::max<SHORT>(top, 0), SHORT(terminal.X - 1), SHORT(std::max<SHORT>(top, 0) + terminal.Y - 1)};
}

void ScreenBuffer::ClipWindow(COORD largest)
{
    window.Right = std::min<SHORT>(window.Right, SHORT(window.Left + largest.X - 1));
    window.Bottom = std::min<SHORT>(window.Bottom, SHORT(window.Top + largest.Y - 1));
}

void ScreenBuffer::ScrollUp()
{
    RotateRows(0, SHORT(m_size.Y - 1), 1);
    // After the rotation the last row is the former top one, so its old cells must be blanked.
    CHAR_INFO* last = &At(0, SHORT(m_size.Y - 1));
    std::fill(last, last + m_size.X, BlankCell(attribute));
    // The count stops at kMaxDimension, so a SHORT cannot overflow however much is written between
    // two calls of TakeScrolledLines.
    if (m_scrolled < kMaxDimension)
        ++m_scrolled;
}

void ScreenBuffer::NewLine()
{
    cursor.X = 0;
    if (cursor.Y + 1 < m_size.Y)
        ++cursor.Y;
    else
        ScrollUp();
}

void ScreenBuffer::PutUnit(char16_t unit)
{
    // A buffer one column wide has no room for two halves, so there the character takes a single
    // cell.
    if (ConsoleCells(unit) == 2 && m_size.X > 1) {
        if (cursor.X + 1 < m_size.X) {
            SetCells(unit, 2);
            Advance(2);
            return;
        }
        if (mode & ENABLE_WRAP_AT_EOL_OUTPUT) {
            SetCells(u' ', 1);
            NewLine();
            SetCells(unit, 2);
            Advance(2);
            return;
        }
    }
    SetCells(unit, 1); // without wrapping, a wide character in the last column keeps one cell
    Advance(1);
}

void ScreenBuffer::SetCells(char16_t unit, SHORT count)
{
    const SHORT x = cursor.X, y = cursor.Y;
    const auto half = [&](SHORT at, WORD mark) { return (At(at, y).Attributes & mark) != 0; };
    const auto blank = [&](SHORT at) {
        At(at, y) = BlankCell(WORD(At(at, y).Attributes & ~(COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE)));
    };
    // Overwriting half of a wide character would orphan the other half: with one in columns 4 and
    // 5, a narrow unit written at 5 blanks 4. Both neighbours are checked before the new cells are
    // stored, while the old marks are still there.
    if (x > 0 && half(x, COMMON_LVB_TRAILING_BYTE) && half(SHORT(x - 1), COMMON_LVB_LEADING_BYTE))
        blank(SHORT(x - 1));
    const SHORT last = SHORT(x + count - 1);
    if (last + 1 < m_size.X && half(last, COMMON_LVB_LEADING_BYTE) && half(SHORT(last + 1), COMMON_LVB_TRAILING_BYTE))
        blank(SHORT(last + 1));
    for (SHORT i = 0; i < count; ++i) {
        CHAR_INFO& cell = At(SHORT(x + i), y);
        cell.Char.UnicodeChar = unit;
        cell.Attributes = count == 1 ? attribute : WORD(attribute | (i == 0 ? COMMON_LVB_LEADING_BYTE : COMMON_LVB_TRAILING_BYTE));
    }
}

void ScreenBuffer::Advance(SHORT cells)
{
    // Wrapping happens as soon as the last column is filled, so the cursor always stays on a real
    // cell.
    if (cursor.X + cells < m_size.X)
        cursor.X = SHORT(cursor.X + cells);
    else if (mode & ENABLE_WRAP_AT_EOL_OUTPUT)
        NewLine();
    else
        cursor.X = SHORT(m_size.X - 1);
}

void ScreenBuffer::KeepCursorInWindow()
{
    // One less than the number of rows: window 0 to 24 with the cursor on row 30 becomes 6 to 30.
    const SHORT height = SHORT(window.Bottom - window.Top);
    if (cursor.Y > window.Bottom) {
        window.Bottom = cursor.Y;
        window.Top = SHORT(cursor.Y - height);
    } else if (cursor.Y < window.Top) {
        window.Top = cursor.Y;
        window.Bottom = SHORT(cursor.Y + height);
    }
}

DWORD ScreenBuffer::WriteText(std::u16string_view text)
{
    DWORD bells = 0;
    const bool processed = (mode & ENABLE_PROCESSED_OUTPUT) != 0;
    for (char16_t unit : text) {
        if (!processed) {
            PutUnit(unit);
            continue;
        }
        switch (unit) {
        case u'\r':
            cursor.X = 0;
            break;
        case u'\n':
            // A line feed also returns to column 0, so no carriage return is needed with it.
            NewLine();
            break;
        case u'\b':
            if (cursor.X > 0)
                --cursor.X;
            break;
        case u'\t':
            // The count is fixed before the cursor moves: from column 10 it is 8 - 2 = 6 spaces,
            // up to column 16. They overwrite the cells they pass.
            for (SHORT n = SHORT(kTabWidth - cursor.X % kTabWidth); n > 0; --n)
                PutUnit(u' ');
            break;
        case u'\a':
            ++bells;
            break;
        default:
            PutUnit(unit);
        }
    }
    KeepCursorInWindow();
    return bells;
}

SHORT ScreenBuffer::TakeScrolledLines()
{
    const SHORT lines = m_scrolled;
    m_scrolled = 0;
    return lines;
}

} // namespace platform::console
