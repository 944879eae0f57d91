// One console screen buffer: cells of one UTF-16 unit and an attribute, the cursor, the current
// attribute and the window over the cells. A double-width character takes two cells, the same unit
// in both, marked as its leading and its trailing half; a narrower size that cuts one in two
// leaves a blank. Plain data; the console lock guards every instance.
// Rows are reached through a table of row starts, so scrolling a band of whole rows rotates the
// table and moves no cell.
#pragma once

#include <windows.h>

#include <cstdint>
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
    // Rows top to bottom (inclusive): row y then holds what row top + (y - top + up) mod their count
    // held; no cell is copied.
    void RotateRows(SHORT top, SHORT bottom, SHORT up);

    // New size; the top-left cells are kept, new cells blank, and the window moves up and left as
    // far as it must to stay inside. False when the size is smaller than the window's.
    bool Resize(COORD size);
    // The window; false when it leaves the buffer or is empty.
    bool SetWindow(const SMALL_RECT& window);
    // The buffer is fitted around a new terminal size: width follows it, height at least it; the
    // window becomes the terminal size inside the buffer.
    void FitTerminal(COORD terminal);
    // The window made no larger than `largest`, its top-left corner kept.
    void ClipWindow(COORD largest);

    // Processed output at the cursor: CR, LF, BS, TAB and BEL act, every other unit is stored, a
    // wide character in two cells (on the next row when only the last column is left, which
    // stays blank). Returns the number of BEL units met.
    DWORD WriteText(std::u16string_view text);
    // Lines scrolled off the top by output since the last call.
    SHORT TakeScrolledLines();

    COORD cursor{0, 0};
    CONSOLE_CURSOR_INFO cursorInfo{25, TRUE};
    WORD attribute = kDefaultAttribute;
    SMALL_RECT window{0, 0, 0, 0};
    DWORD mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

private:
    // A row's cells are contiguous, from its start in the table.
    std::size_t Index(SHORT x, SHORT y) const { return std::size_t(m_rowStarts[std::size_t(y)]) + std::size_t(x); }
    void ResetRowStarts();
    void NewLine();
    void ScrollUp();
    void PutUnit(char16_t unit);
    // Stores `unit` in `count` cells (1, or 2 for the halves of a wide character) from the cursor.
    void SetCells(char16_t unit, SHORT count);
    void Advance(SHORT cells);
    void KeepCursorInWindow();

    COORD m_size;
    std::vector<CHAR_INFO> m_cells;
    std::vector<std::uint32_t> m_rowStarts; // per row: the index of its first cell (fits: 32766 * 32766 cells)
    SHORT m_scrolled = 0;
};

CHAR_INFO BlankCell(WORD attribute);

} // namespace platform::console
