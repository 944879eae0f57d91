// One console screen buffer: cells of one UTF-16 unit and an attribute, the cursor, the current
// attribute and the window over the cells. Plain data; the console lock guards every instance.
// The rows are kept as a ring, so a scroll of the whole buffer moves no cell.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace platform::console {

constexpr WORD kDefaultAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr SHORT kMaxDimension = 32766;

class ScreenBuffer {
public:
    ScreenBuffer(COORD size, COORD windowSize);

    COORD Size() const { return m_size; }
    bool Contains(COORD cell) const;
    CHAR_INFO& At(SHORT x, SHORT y) { return m_cells[Index(x, y)]; }
    const CHAR_INFO& At(SHORT x, SHORT y) const { return m_cells[Index(x, y)]; }
    // Cells from `start` to the buffer's end, row after row.
    DWORD CellsFrom(COORD start) const;
    // Row y then holds what row y + up held (row numbers modulo the height); no cell is copied.
    void RollRows(SHORT up);

    // New size; the top-left cells are kept, new cells blank. False when the window would not fit.
    bool Resize(COORD size);
    // The window; false when it leaves the buffer or is empty.
    bool SetWindow(const SMALL_RECT& window);
    // The buffer is fitted around a new terminal size: width follows it, height at least it; the
    // window becomes the terminal size inside the buffer.
    void FitTerminal(COORD terminal);

    // Processed output at the cursor: CR, LF, BS, TAB and BEL act, every other unit is stored.
    // Returns the number of BEL units met.
    DWORD WriteText(std::u16string_view text);
    // Lines scrolled off the top by output since the last call.
    SHORT TakeScrolledLines();

    COORD cursor{0, 0};
    CONSOLE_CURSOR_INFO cursorInfo{25, TRUE};
    WORD attribute = kDefaultAttribute;
    SMALL_RECT window{0, 0, 0, 0};
    DWORD mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

private:
    // Row y is stored at (y + m_firstRow) mod height; a row's cells are contiguous.
    std::size_t Index(SHORT x, SHORT y) const
    {
        std::size_t row = std::size_t(y) + m_firstRow;
        if (row >= std::size_t(m_size.Y))
            row -= std::size_t(m_size.Y);
        return row * std::size_t(m_size.X) + std::size_t(x);
    }
    void NewLine();
    void ScrollUp();
    void PutUnit(char16_t unit);
    void KeepCursorInWindow();

    COORD m_size;
    std::vector<CHAR_INFO> m_cells;
    std::size_t m_firstRow = 0; // < m_size.Y
    SHORT m_scrolled = 0;
};

CHAR_INFO BlankCell(WORD attribute);

} // namespace platform::console
