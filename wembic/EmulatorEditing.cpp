// TerminalEmulator: scrolling, erasing, inserting and deleting cells and lines.
#include "wembic/TerminalEmulator.h"

#include "wembic/QlrException.h"

#include <algorithm>

namespace qlr {

// Moves the console window down or up so that its top row is originRow; its left and right edges
// stay as they are.
void TerminalEmulator::ShowWindowAtOrigin(const char* label)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(m_output, &info))
        throw TEmException(6, label, int(GetLastError()));
    // Window rectangles include their last row, hence the -1: origin 100 with 25 rows shows buffer
    // rows 100 to 124.
    const SMALL_RECT window{info.srWindow.Left, m_active->originRow, info.srWindow.Right,
                            SHORT(m_active->originRow + Rows() - 1)};
    if (!SetConsoleWindowInfo(m_output, TRUE, &window))
        throw TEmException(6, label, int(GetLastError()));
}

// Moves rows top to bottom up by n and blanks the rows freed at the bottom. A full-screen scroll
// of the main screen first advances the screen's origin through the buffer, which keeps the old
// lines above it as history; what can't be done that way is copied.
void TerminalEmulator::ScrollUp(int top, int bottom, int n, WORD fill, const char* label)
{
    bottom = std::min(bottom, Rows() - 1);
    if (top > bottom || n <= 0)
        return;
    // More than the region's height would change nothing further, and the limit keeps Rows() -
    // moved below from going negative.
    n = std::min(n, bottom - top + 1);
    if (top == 0 && bottom == Rows() - 1 && !m_alternate) {
        int moved = 0;
        // The origin advances while buffer rows remain below the screen. With height 300, 25 rows,
        // origin 273 and n 5, it stops at 275 after 2 steps, and the other 3 rows are left to the
        // copying scroll.
        while (moved < n && m_active->originRow + Rows() < m_active->height) {
            ++m_active->originRow;
            ++moved;
        }
        if (moved > 0) {
            // The rows that just came into the screen may hold old text, so they are blanked over
            // the full buffer width.
            FillCells(toConsole(0, Rows() - moved), DWORD(moved) * DWORD(m_active->width), u' ', fill, label);
            // Marks are kept by screen row, not buffer row, so they must shift although no cell
            // was copied.
            m_protection.ScrollRows(0, bottom, moved);
            ShowWindowAtOrigin(label);
            // The cursor's screen row now lies on another buffer row, so the console cursor must
            // be set anew.
            PlaceCursor(label);
            n -= moved;
        }
    }
    if (n <= 0)
        return;
    // With top 0 the area starts at buffer row 0 rather than at the screen, so lines leaving the
    // screen go into the history and the oldest rows of the buffer are lost. With a lower top, the
    // lines scrolled out of the region are lost.
    const SMALL_RECT area{0, SHORT(top == 0 ? 0 : m_active->originRow + top), SHORT(m_active->width - 1),
                          SHORT(m_active->originRow + bottom)};
    const CHAR_INFO blank{{u' '}, fill};
    // The area is also the clip rectangle: rows moved above it vanish, cells outside it stay
    // untouched, and the freed rows get the blank.
    if (!ScrollConsoleScreenBufferW(m_output, &area, &area, COORD{0, SHORT(area.Top - n)}, &blank))
        throw TEmException(6, label, int(GetLastError()));
    m_protection.ScrollRows(top, bottom, n);
}

void TerminalEmulator::ScrollDown(int top, int bottom, int n, WORD fill, const char* label)
{
    bottom = std::min(bottom, Rows() - 1);
    if (top > bottom || n <= 0)
        return;
    n = std::min(n, bottom - top + 1);
    // Starts at the screen's own row even for top 0, so history never comes back into view; rows
    // pushed past bottom are lost.
    const SMALL_RECT area{0, SHORT(m_active->originRow + top), SHORT(m_active->width - 1),
                          SHORT(m_active->originRow + bottom)};
    const CHAR_INFO blank{{u' '}, fill};
    if (!ScrollConsoleScreenBufferW(m_output, &area, &area, COORD{0, SHORT(area.Top + n)}, &blank))
        throw TEmException(6, label, int(GetLastError()));
    // A negative count shifts the marks down, in step with the cells.
    m_protection.ScrollRows(top, bottom, -n);
}

void TerminalEmulator::scroll_forward(const ParameterList&) { ScrollUp(m_top, m_bottom, 1, DrawingAttribute(), "scroll_forward"); }
void TerminalEmulator::scroll_reverse(const ParameterList&) { ScrollDown(m_top, m_bottom, 1, DrawingAttribute(), "scroll_reverse"); }

void TerminalEmulator::parm_index(const ParameterList& p)
{
    ScrollUp(m_top, m_bottom, std::clamp<LONG>(p.values[0], 0, Rows()), DrawingAttribute(), "parm_index");
}

void TerminalEmulator::parm_rindex(const ParameterList& p)
{
    ScrollDown(m_top, m_bottom, std::clamp<LONG>(p.values[0], 0, Rows()), m_current, "parm_rindex");
}

// Deleting and inserting lines are scrolls of the part from the cursor's row to the bottom margin.
// With the cursor below that margin, top exceeds bottom and nothing happens.
void TerminalEmulator::delete_line(const ParameterList&) { ScrollUp(m_row, m_bottom, 1, DrawingAttribute(), "delete_line"); }
void TerminalEmulator::insert_line(const ParameterList&) { ScrollDown(m_row, m_bottom, 1, DrawingAttribute(), "insert_line"); }

void TerminalEmulator::parm_delete_line(const ParameterList& p)
{
    ScrollUp(m_row, m_bottom, std::clamp<LONG>(p.values[0], 0, Rows()), DrawingAttribute(), "parm_delete_line");
}

void TerminalEmulator::parm_insert_line(const ParameterList& p)
{
    ScrollDown(m_row, m_bottom, std::clamp<LONG>(p.values[0], 0, Rows()), m_current, "parm_insert_line");
}

// Cells [first, first + count) of the screen, row-major; selective erases spare marked cells.
void TerminalEmulator::ClearRange(int mode, bool selective, const char* label)
{
    const long columns = Columns();
    long first = 0, count = 0;
    switch (mode) {
    // Mode 0 runs from the cursor to the end, mode 1 from the start up to and including the
    // cursor, mode 2 over the whole screen. With 80 columns and 25 rows and the cursor at column
    // 10 of row 2, mode 0 gives first 170 and count 1830, mode 1 gives count 171.
    case 0: first = long(m_row) * columns + m_column; count = long(Rows()) * columns - first; break;
    case 1: count = long(m_row) * columns + m_column + 1; break;
    case 2: count = long(Rows()) * columns; break;
    default: throw TEmException(2, label, "invalid parameter");
    }
    const std::string name(label);
    if (!selective) {
        const bool whole = mode == 2 || (mode == 0 && m_row == 0 && m_column == 0);
        if (whole) {
            // Before a whole screen is erased its used rows are scrolled up, so on the main screen
            // with full margins the text goes to the history instead of being lost.
            ScrollUp(m_top, m_bottom, LastUsedRow() + 1, DrawingAttribute(), label);
            ShowWindowAtOrigin((name + "2").c_str());
            PlaceCursor((name + "3").c_str());
        }
        // The count runs on over row ends, which works because the buffer is as wide as Columns(),
        // as SetConsole keeps it. The digit added to the label tells the failing call apart.
        FillCells(toConsole(int(first % columns), int(first / columns)), DWORD(count), u' ', DrawingAttribute(),
                  (name + "0").c_str());
        m_protection.SetRange(int(first % columns), int(first / columns), count, false);
        return;
    }
    // Fills one run of unmarked cells at a time. The + 1 steps over the marked cell that ended the
    // run, and moves on even when the run is empty: with cell 4 of 0 to 9 marked, 0 to 3 and then
    // 5 to 9 are filled.
    for (long cell = first; cell < first + count;) {
        long run = 0;
        while (cell + run < first + count && !m_protection.Get(int((cell + run) % columns), int((cell + run) / columns)))
            ++run;
        if (run > 0)
            FillCells(toConsole(int(cell % columns), int(cell / columns)), DWORD(run), u' ', DrawingAttribute(), label);
        cell += run + 1;
    }
}

void TerminalEmulator::ClearLineRange(int mode, bool selective, const char* label)
{
    int first = 0, count = 0;
    switch (mode) {
    case 0: first = m_column; count = Columns() - m_column; break;
    case 1: count = m_column + 1; break;
    case 2: count = Columns(); break;
    default: throw TEmException(2, label, "invalid parameter");
    }
    for (int x = first; x < first + count;) {
        int run = 0;
        // Without selective no mark ends a run, so the first pass takes the entire range and
        // clears its marks as well.
        while (x + run < first + count && !(selective && m_protection.Get(x + run, m_row)))
            ++run;
        if (run > 0) {
            FillCells(toConsole(x, m_row), DWORD(run), u' ', DrawingAttribute(), label);
            m_protection.SetRange(x, m_row, run, false);
        }
        x += run + 1;
    }
}

void TerminalEmulator::clear_screen(const ParameterList& p) { ClearRange(p.values[0], false, "clear_screen"); }
void TerminalEmulator::selective_clear_screen(const ParameterList& p) { ClearRange(p.values[0], true, "selective_clear_screen"); }
void TerminalEmulator::clear_line(const ParameterList& p) { ClearLineRange(p.values[0], false, "clear_line"); }
void TerminalEmulator::selective_clear_line(const ParameterList& p) { ClearLineRange(p.values[0], true, "selective_clear_line"); }

// Blanks cells in place; unlike parm_dch nothing to the right moves up.
void TerminalEmulator::erase_chars(const ParameterList& p)
{
    const int n = ClippedCount(p.values[0]);
    FillCells(toConsole(m_column, m_row), DWORD(n), u' ', m_current, "erase_chars");
    m_protection.SetRange(m_column, m_row, n, false);
}

void TerminalEmulator::parm_dch(const ParameterList& p)
{
    const int columns = Columns();
    const int n = std::clamp<LONG>(p.values[0], 0, columns);
    if (n == 0)
        return;
    // When no cell to the right survives, there is nothing to move and the rest of the row is just
    // blanked.
    if (m_column + n >= columns) {
        FillCells(toConsole(m_column, m_row), DWORD(columns - m_column), u' ', m_current, "parm_dch");
        m_protection.SetRange(m_column, m_row, columns - m_column, false);
        return;
    }
    // With 80 columns, the cursor at column 10 and n 5, moved is 65: cells 15 to 79 go to 10 to
    // 74, and 75 to 79 are blanked. The move must come before the fill, which would otherwise wipe
    // cells still to be copied.
    const int moved = columns - m_column - n;
    MoveConsoleOutput(DWORD(moved), toConsole(m_column + n, m_row), toConsole(m_column, m_row));
    m_protection.MoveInRow(m_row, m_column + n, m_column, moved);
    FillCells(toConsole(columns - n, m_row), DWORD(n), u' ', m_current, "parm_dch");
    m_protection.SetRange(columns - n, m_row, n, false);
}

void TerminalEmulator::delete_character(const ParameterList&) { parm_dch(ParameterList{{1}, 1}); }

void TerminalEmulator::parm_ich(const ParameterList& p)
{
    const int columns = Columns();
    const int n = std::clamp<LONG>(p.values[0], 0, columns);
    if (n == 0)
        return;
    // Limits the blanks to the row: at column 70 of 80 with n 15, 10 cells are blanked and none
    // move.
    const int blanks = std::min(n, columns - m_column);
    if (m_column + n < columns) {
        const int moved = columns - m_column - n;
        // The tail moves right before the gap is blanked, since the gap's cells are part of what
        // moves. At column 10 of 80 with n 5, cells 10 to 74 go to 15 to 79.
        MoveConsoleOutput(DWORD(moved), toConsole(m_column, m_row), toConsole(m_column + n, m_row));
        m_protection.MoveInRow(m_row, m_column, m_column + n, moved);
    }
    FillCells(toConsole(m_column, m_row), DWORD(blanks), u' ', m_current, "parm_ich");
    m_protection.SetRange(m_column, m_row, blanks, false);
}

void TerminalEmulator::insert_character(const ParameterList&) { parm_ich(ParameterList{{1}, 1}); }

void TerminalEmulator::repeat_char(const ParameterList& p)
{
    const int n = ClippedCount(p.values[1]);
    WCHAR character = WCHAR(p.values[0]);
    // -1 repeats the character in the cell left of the cursor, read back from the console; in
    // column 0 there is no such cell and nothing is written.
    if (p.values[0] == -1) {
        if (m_column == 0)
            return;
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterW(m_output, &character, 1, toConsole(m_column - 1, m_row), &read))
            throw TEmException(6, "repeat_char0", int(GetLastError()));
    }
    DWORD done = 0;
    const COORD at = toConsole(m_column, m_row);
    ClearCutHalves(at, DWORD(n), "repeat_char1");
    // Writes characters only: the cells keep their colours, and the cursor isn't moved.
    if (!FillConsoleOutputCharacterW(m_output, character, DWORD(n), at, &done))
        throw TEmException(6, "repeat_char1", int(GetLastError()));
    DropHalfMarks(at, DWORD(n), "repeat_char1");
    // The cells count as newly written text, so they take the current protection state, where the
    // erasing methods clear it.
    m_protection.SetRange(m_column, m_row, n, m_protected);
}

} // namespace qlr
