// TerminalEmulator: cursor motion, tab stops, character set invocation and attribute instructions.
#include "wembic/TerminalEmulator.h"

#include "wembic/AsyncBeeper.h"
#include "wembic/QlrException.h"

#include <algorithm>

namespace qlr {

void TerminalEmulator::back_tab(const ParameterList&)
{
    KeepBrightRule();
    MoveCursor(m_tabs.PreviousNth(m_column, 1), m_row, "back_tab");
}

void TerminalEmulator::bell(const ParameterList&)
{
    // A bell that arrives while a beep is still busy is dropped, not queued, so a burst of bells
    // doesn't pile up sounds.
    if (!IsAsyncBeepBusy())
        AsyncBeep(500, 100);
}

void TerminalEmulator::carriage_return(const ParameterList&)
{
    KeepBrightRule();
    MoveCursor(0, m_row, "carriage_return");
}

void TerminalEmulator::change_scroll_region(const ParameterList& p)
{
    const LONG top = p.values[0], bottom = p.values[1];
    // A region needs at least two rows; an equal or reversed pair leaves the old margins in force.
    if (!(top < bottom))
        return;
    const DWORD rows = DWORD(Rows());
    // The DWORD casts turn a negative margin into a huge number, so one comparison refuses both
    // negative and too large values. A refused top becomes 0 and a refused bottom the last row: on
    // 25 rows, 5 and 40 give 5 and 24, while 30 and 40 give 0 and 24.
    m_top = DWORD(top) < rows ? int(top) : 0;
    m_bottom = (DWORD(bottom) < rows && bottom >= m_top) ? int(bottom) : int(rows) - 1;
}

void TerminalEmulator::clear_all_tabs(const ParameterList&) { m_tabs.Clear(); }

void TerminalEmulator::clear_tabs(const ParameterList& p)
{
    // 0 removes just the stop in the cursor's column, 3 removes them all; other values raise an
    // exception and leave the stops as they were.
    if (p.values[0] == 0) {
        m_tabs.Remove(m_column);
    } else if (p.values[0] == 3) {
        m_tabs.Clear();
    } else {
        throw TEmException(2, "clear_tabs", "invalid parameter");
    }
}

void TerminalEmulator::column_address(const ParameterList& p)
{
    KeepBrightRule();
    MoveCursor(p.values[0], m_row, "column_address");
}

void TerminalEmulator::cursor_address(const ParameterList& p)
{
    KeepBrightRule();
    // The parameters come row first, whereas MoveCursor takes the column first.
    MoveCursor(p.values[1], p.values[0], "cursor_address");
}

// Goes down one row in the same column. On the bottom margin the cursor's row stays and the
// region's text moves up instead, leaving a blank row under it.
void TerminalEmulator::index(const ParameterList&)
{
    KeepBrightRule();
    // Done ahead of the scroll test, so that in newline mode the cursor returns to column 0
    // whether the step below scrolls or moves.
    if (Flag(block::NewlineMode))
        MoveCursor(0, m_row, "index");
    if (m_row == m_bottom || m_row == Rows() - 1) {
        ScrollUp(m_top, m_bottom, 1, DrawingAttribute(), "index");
    } else {
        MoveCursor(m_column, m_row + 1, "index");
    }
}

void TerminalEmulator::cursor_home(const ParameterList&)
{
    KeepBrightRule();
    MoveCursor(0, 0, "cursor_home");
}

void TerminalEmulator::cursor_invisible(const ParameterList&) { SetCursorShape(50, false, "cursor_invisible"); }
void TerminalEmulator::cursor_normal(const ParameterList&) { SetCursorShape(NormalCursorSize(), true, "cursor_normal"); }
void TerminalEmulator::cursor_visible(const ParameterList&) { SetCursorShape(100, true, "cursor_visible"); }

void TerminalEmulator::cursor_left(const ParameterList&)
{
    KeepBrightRule();
    if (m_column > 0) {
        // At column 0 the cursor goes on to the end of the row above, but just with ReverseWrap
        // set; at column 0 of row 0 it stays where it is.
        MoveCursor(m_column - 1, m_row, "cursor_left");
    } else if (Flag(block::ReverseWrap) && m_row > 0) {
        MoveCursor(Columns() - 1, m_row - 1, "cursor_left");
    }
}

void TerminalEmulator::cursor_right(const ParameterList&)
{
    KeepBrightRule();
    if (m_column < Columns() - 1) {
        // Wrapping here never scrolls: in the last column of the last row the cursor stays put
        // even with AutoWrap set.
        MoveCursor(m_column + 1, m_row, "cursor_right");
    } else if (Flag(block::AutoWrap) && m_row < Rows() - 1) {
        MoveCursor(0, m_row + 1, "cursor_right");
    }
}

void TerminalEmulator::cursor_to_ll(const ParameterList&)
{
    KeepBrightRule();
    MoveCursor(0, Rows() - 1, "cursor_to_ll");
}

// The mirror of index: on the top margin the region's text moves down, elsewhere the cursor goes
// up. A cursor above the region also goes up, and stops at row 0.
void TerminalEmulator::reverse_index(const ParameterList&)
{
    KeepBrightRule();
    if (m_row == m_top) {
        ScrollDown(m_top, m_bottom, 1, DrawingAttribute(), "reverse_index");
    } else if (m_row > 0) {
        MoveCursor(m_column, m_row - 1, "reverse_index");
    }
}

// Unlike index this never scrolls and pays no heed to the margins; on the last row at most the
// return to column 0 in newline mode takes effect.
void TerminalEmulator::cursor_down(const ParameterList&)
{
    KeepBrightRule();
    if (Flag(block::NewlineMode))
        MoveCursor(0, m_row, "cursor_down");
    if (m_row < Rows() - 1)
        MoveCursor(m_column, m_row + 1, "cursor_down");
}

void TerminalEmulator::cursor_up(const ParameterList&)
{
    KeepBrightRule();
    if (m_row > 0)
        MoveCursor(m_column, m_row - 1, "cursor_up");
}

void TerminalEmulator::parm_tab(const ParameterList& p)
{
    KeepBrightRule();
    const int stop = m_tabs.NextNth(m_column, p.values[0]);
    // A negative result means there is no such stop to the right, and the cursor then keeps its
    // column.
    if (stop >= 0)
        MoveCursor(stop, m_row, "parm_tab");
}

void TerminalEmulator::parm_back_tab(const ParameterList& p)
{
    KeepBrightRule();
    // A count of zero or less is taken as 1, so this goes back at least as far as back_tab.
    MoveCursor(m_tabs.PreviousNth(m_column, std::max<LONG>(p.values[0], 1)), m_row, "parm_back_tab");
}

void TerminalEmulator::tab(const ParameterList&)
{
    KeepBrightRule();
    const int stop = m_tabs.Next(m_column);
    if (stop >= 0)
        MoveCursor(stop, m_row, "tab");
}

void TerminalEmulator::set_tab(const ParameterList&) { m_tabs.Set(m_column); }

void TerminalEmulator::parm_preline(const ParameterList& p)
{
    KeepBrightRule();
    const int n = std::clamp<LONG>(p.values[0], 0, Rows());
    const int row = m_row - n;
    // The part of the upward move that doesn't fit above the top margin becomes a scroll. With
    // m_top 0, a cursor on row 3 and a count of 5, row is -2: the cursor lands on row 0 and the
    // region scrolls down by 2.
    if (row < m_top) {
        MoveCursor(0, m_top, "parm_preline");
        ScrollDown(m_top, m_bottom, m_top - row, m_current, "parm_preline");
    } else {
        MoveCursor(0, row, "parm_preline");
    }
}

void TerminalEmulator::newline(const ParameterList& p)
{
    carriage_return(p);
    index(p);
}

void TerminalEmulator::parm_newline(const ParameterList& p)
{
    KeepBrightRule();
    const int n = std::clamp<LONG>(p.values[0], 0, Rows());
    const int row = m_row + n;
    // Rows beyond the bottom margin become a scroll. With m_bottom 23, a cursor on row 20 and a
    // count of 5, row is 25: the cursor lands on row 23 and the region scrolls up by 2.
    if (row > m_bottom) {
        MoveCursor(0, m_bottom, "parm_newline");
        ScrollUp(m_top, m_bottom, row - m_bottom, DrawingAttribute(), "parm_newline");
    } else {
        MoveCursor(0, row, "parm_newline");
    }
}

void TerminalEmulator::parm_down_cursor(const ParameterList& p)
{
    KeepBrightRule();
    const int n = std::clamp<LONG>(p.values[0], 0, Rows());
    // The bottom margin stops a cursor that starts on or above it, the last screen row one that
    // starts below it. With m_bottom 11 on 25 rows, a count of 10 takes row 5 to 11, but row 13 to
    // 23.
    MoveCursor(m_column, std::min(m_row + n, m_row <= m_bottom ? m_bottom : Rows() - 1), "parm_down_cursor");
}

void TerminalEmulator::parm_up_cursor(const ParameterList& p)
{
    KeepBrightRule();
    MoveCursor(m_column, m_row - std::clamp<LONG>(p.values[0], 0, Rows()), "parm_up_cursor");
}

void TerminalEmulator::parm_left_cursor(const ParameterList& p)
{
    KeepBrightRule();
    MoveCursor(m_column - std::clamp<LONG>(p.values[0], 0, Columns()), m_row, "parm_left_cursor");
}

void TerminalEmulator::parm_right_cursor(const ParameterList& p)
{
    KeepBrightRule();
    MoveCursor(m_column + std::clamp<LONG>(p.values[0], 0, Columns()), m_row, "parm_right_cursor");
}

void TerminalEmulator::row_address(const ParameterList& p)
{
    KeepBrightRule();
    MoveCursor(m_column, p.values[0], "row_address");
}

// Keeps one set of values, so a second save replaces the first. Position, attribute and code page
// belong together and are put back together by restore_cursor; SetConsole shifts m_savedRow when
// the hidden main screen's origin moves.
void TerminalEmulator::save_cursor(const ParameterList&)
{
    m_savedColumn = m_column;
    m_savedRow = m_row;
    m_saved = m_current;
    m_savedCodePage = m_activeCodePage;
}

void TerminalEmulator::restore_cursor(const ParameterList&)
{
    m_current = m_saved;
    m_activeCodePage = m_savedCodePage;
    MoveCursor(m_savedColumn, m_savedRow, "restore_cursor");
}

// ---- character sets ----

void TerminalEmulator::Invoke(int registerIndex, const char* label)
{
    if (registerIndex < 0 || registerIndex > 3)
        throw TEmException(2, label, "invalid register reference");
    // Code page 0 in a register stands for line drawing. It leaves m_activeCodePage as it was, so
    // the code page used before the switch is still there; invoking a register with a real code
    // page ends line drawing.
    const int codePage = m_sets[registerIndex];
    m_lineDrawing = codePage == 0;
    if (codePage != 0)
        m_activeCodePage = codePage;
}

void TerminalEmulator::invoke_character_set(const ParameterList& p) { Invoke(p.values[0], "invoke_character_set"); }
void TerminalEmulator::invoke_g0(const ParameterList&) { Invoke(0, "invoke_g0"); }
void TerminalEmulator::invoke_g1(const ParameterList&) { Invoke(1, "invoke_g1"); }

// ---- attributes ----

void TerminalEmulator::toggle_reverse_screen(const ParameterList&)
{
    // Besides swapping the colours, the flag changes which colours SetForeground and SetBackground
    // fall back to, so both must change together.
    m_reverseScreen = !m_reverseScreen;
    SetBase(SwapColours(m_base));
}

void TerminalEmulator::enter_bold_mode(const ParameterList&) { SetBase(WORD(m_base | FOREGROUND_INTENSITY)); }
void TerminalEmulator::exit_bold_mode(const ParameterList&) { SetBase(WORD(m_base & ~FOREGROUND_INTENSITY)); }
void TerminalEmulator::swap_colors(const ParameterList&) { SetBase(SwapColours(m_base)); }

void TerminalEmulator::enter_secure_mode(const ParameterList&)
{
    // The attribute in force is kept in m_base, from where exit_secure_mode takes it back.
    m_base = m_current;
    WORD attribute = m_current;
    // Copies each background bit onto the foreground bit four places lower, so that text gets the
    // colour of its background. Attribute 0x1E becomes 0x11: foreground 0xE is cleared bit by bit
    // and replaced by background 1. The tests read m_current, which stays unchanged until the loop
    // is over.
    for (WORD bit : {WORD(0x10), WORD(0x20), WORD(0x40), WORD(0x80)}) {
        attribute = WORD(attribute & ~(bit >> 4));
        if (m_current & bit)
            attribute |= WORD(bit | bit >> 4);
    }
    m_current = attribute;
    m_invisible = true;
}

void TerminalEmulator::exit_secure_mode(const ParameterList&)
{
    m_invisible = false;
    m_current = m_base;
}

void TerminalEmulator::exit_attribute_mode(const ParameterList&)
{
    m_current = m_base = m_default;
    m_reverseScreen = m_invisible = false;
    // Register 0 is invoked again too, so line drawing left on by another register doesn't outlast
    // the reset.
    Invoke(0, "exit_attribute_mode");
    m_protected = false;
}

void TerminalEmulator::set_protection(const ParameterList& p) { m_protected = p.values[0] != 0; }
void TerminalEmulator::enter_insert_mode(const ParameterList&) { m_insert = true; }
void TerminalEmulator::exit_insert_mode(const ParameterList&) { m_insert = false; }
void TerminalEmulator::enter_am_mode(const ParameterList&) { SetFlag(block::AutoWrap, true); }
void TerminalEmulator::exit_am_mode(const ParameterList&) { SetFlag(block::AutoWrap, false); }

// The default changes along with the current colours, so a later exit_attribute_mode also returns
// to 7, light grey on black.
void TerminalEmulator::reset_colors(const ParameterList&) { m_default = m_base = m_current = 7; }

// Sets the colour bits `mask` (shifted by `shift`) of the base attribute.
void TerminalEmulator::SetColour(WORD mask, int shift, WORD colour)
{
    // Bits outside the mask survive, intensity among them: base 0x1F with mask 0x70, shift 4 and
    // colour 2 gives 0x2F. Masking the shifted colour keeps it from spilling into neighbouring
    // bits.
    SetBase(WORD((m_base & ~mask) | ((colour << shift) & mask)));
}

namespace {

// ANSI numbers colours with red as bit 0 and blue as bit 2, the console the other way round, so
// the table swaps these two bits: ANSI 1 (red) becomes 4, and 3 (yellow) becomes 6.
constexpr WORD kAnsiToConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

} // namespace

void TerminalEmulator::set_foreground(const ParameterList& p) { SetForeground(p.values[0]); }
void TerminalEmulator::set_background(const ParameterList& p) { SetBackground(p.values[0]); }

void TerminalEmulator::SetForeground(LONG c)
{
    // A value outside 0 to 7 asks for the default colour: 0 on a reversed screen, else the
    // foreground bits of m_default. Values in range are console colour numbers already and aren't
    // mapped, unlike those of set_a_foreground.
    SetColour(0x07, 0, WORD(c >= 0 && c <= 7 ? c : (m_reverseScreen ? 0 : m_default & 0x07)));
}

void TerminalEmulator::SetBackground(LONG c)
{
    // The counterpart of SetForeground, with 7 as the reversed default. The default's background
    // bits are shifted down first because SetColour shifts them up again.
    SetColour(0x70, 4, WORD(c >= 0 && c <= 7 ? c : (m_reverseScreen ? 7 : (m_default & 0x70) >> 4)));
}

void TerminalEmulator::set_a_foreground(const ParameterList& p)
{
    const LONG c = p.values[0];
    SetColour(0x07, 0, c >= 0 && c <= 7 ? kAnsiToConsole[c] : WORD(m_default & 0x07));
}

void TerminalEmulator::set_a_background(const ParameterList& p)
{
    const LONG c = p.values[0];
    SetColour(0x70, 4, c >= 0 && c <= 7 ? kAnsiToConsole[c] : WORD((m_default & 0x70) >> 4));
}

void TerminalEmulator::error_instruction(const ParameterList& p)
{
    // The parameter becomes the error number of the exception; 0 means no error and does nothing.
    if (p.values[0] != 0)
        throw TEmException(5, int(p.values[0]));
}

void TerminalEmulator::load_named_description(const ParameterList&)
{
    std::string_view name;
    const block::StringPlace place = block::StringAt(m_block, block::kDescriptionName, name);
    if (place == block::StringPlace::Outside)
        throw TEmException(2, "load_named_description", "invalid pointer");
    // The view needn't end in a zero, so the name is copied to a string to get the terminated text
    // that is passed on. A place that is neither Outside nor Inside loads nothing and raises no
    // error.
    if (place == block::StringPlace::Inside)
        LoadTerminalDescription(std::string(name).c_str());
}

} // namespace qlr
