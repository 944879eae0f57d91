// TerminalEmulator: the combined attribute instruction, character set designation, mode
// switches with the second screen, the full reset and the reports sent back to the peer.
#include "wembic/TerminalEmulator.h"

#include "wembic/QlrException.h"

#include "foundation/TextClasses.h"
#include "foundation/TextConversion.h"

#include <algorithm>
#include <cstring>

namespace qlr {
namespace {

// Applies the terminal's combined instructions, where each nonzero entry of a parameter list asks
// for one change, and answers the peer's requests for reports. The entries are handled in the
// order of the code, not in the order the peer gave them, and several steps depend on that order.
// Main and alternate screen are switched by changing m_active, m_output and m_alternate together,
// which the drawing code then follows. Reports go the other way: send_custom_sequence picks
// templates from the block, and AppendReport fills them with current state.
constexpr int kUsAscii = 20127;
// Set ids of designate_character_set and the reports; 0 is the line-drawing set.
constexpr int kSetCodePages[] = {20127, 28591, 28592, 0, 28593, 28594, 28595, 28596, 28597, 28599, 863, 865};

LONG SetIdOf(int codePage)
{
    // The position in the table is the id: 28591 gives 1, and code page 0 gives 3. A code page
    // that is not listed gives 255, which is no valid index.
    for (size_t id = 0; id < std::size(kSetCodePages); ++id) {
        if (kSetCodePages[id] == codePage)
            return LONG(id);
    }
    return 255;
}

} // namespace

void TerminalEmulator::set_attributes(const ParameterList& p)
{
    const auto& v = p.values;
    static constexpr ParameterList none{};
    // The full attribute reset comes first so that the other entries of the same list build on the
    // cleared state instead of being wiped by it.
    if (v[14])
        exit_attribute_mode(none);
    if (v[0])
        toggle_reverse_screen(none);
    if (v[2]) {
        m_reverseScreen = true;
        swap_colors(none);
    }
    if (v[3])
        toggle_reverse_screen(none);
    if (v[4])
        exit_bold_mode(none);
    if (v[5])
        enter_bold_mode(none);
    if (v[6])
        enter_secure_mode(none);
    // Protection only sets a flag here; outputRaw records it for each cell it writes later. Since
    // v[13] is handled further down, a list with both entries ends unprotected.
    if (v[7])
        m_protected = true;
    if (v[8])
        invoke_g1(none);
    if (v[9])
        exit_bold_mode(none);
    if (v[10])
        exit_secure_mode(none);
    // Colours are passed one higher than their number because 0 means no change: 1 selects colour
    // 0.
    if (v[11])
        SetForeground(v[11] - 1);
    if (v[12])
        SetBackground(v[12] - 1);
    if (v[13])
        m_protected = false;
    // The swap back happens only while the flag is set, and the flag is cleared with it, so a
    // repeated request does not exchange the colours again.
    if (v[15] && m_reverseScreen) {
        m_reverseScreen = false;
        swap_colors(none);
    }
}

void TerminalEmulator::designate_character_set(const ParameterList& p)
{
    const LONG set = p.values[1], reg = p.values[0];
    // Both numbers come from the parameter list and are used as array indexes, so both are checked
    // before anything is stored. The value is signed, hence the separate test below zero.
    if (set < 0 || size_t(set) >= std::size(kSetCodePages))
        throw TEmException(2, "designate_character_set", "unknown character set");
    if (reg < 0 || reg > 3)
        throw TEmException(2, "designate_character_set", "invalid register reference");
    m_sets[reg] = kSetCodePages[set];
}

void TerminalEmulator::SwitchToAlternate()
{
    if (m_alternate)
        return;
    // The new buffer is prepared completely while the main screen is still the one in use. The
    // members change only after the last call that can fail here, so an error leaves the emulator
    // on the main screen.
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE || screen == nullptr)
        throw TEmException(6, "enter_mode3", int(GetLastError()));
    const auto fail = [screen](const char* label) {
        // The error code is taken before CloseHandle, which could overwrite it.
        const DWORD error = GetLastError();
        CloseHandle(screen); // the main screen stays in use
        throw TEmException(6, label, int(error));
    };
    if (!SetConsoleScreenBufferSize(screen, {SHORT(Columns()), SHORT(Rows())}))
        fail("enter_mode4");
    // Cursor size and visibility belong to a buffer, so they are copied or the cursor would change
    // its look with the switch.
    CONSOLE_CURSOR_INFO cursor{};
    if (!GetConsoleCursorInfo(m_output, &cursor))
        fail("enter_mode5");
    if (!SetConsoleCursorInfo(screen, &cursor))
        fail("enter_mode6");
    if (!SetConsoleActiveScreenBuffer(screen))
        fail("enter_mode7");
    // The alternate screen starts at buffer cell 0,0 and is exactly as large as the terminal, so
    // it has no scroll-back.
    m_alternateScreen = Screen{screen, 0, 0, Columns(), Rows()};
    m_active = &m_alternateScreen;
    m_output = screen;
    m_alternate = true;
    SetConsole();
}

void TerminalEmulator::SwitchToMain()
{
    if (!m_alternate)
        return;
    // The main buffer is shown before any member changes; if this fails, the alternate screen
    // stays fully in use.
    if (!SetConsoleActiveScreenBuffer(m_main.output))
        throw TEmException(6, "exit_mode1", int(GetLastError()));
    // The handle is kept aside because m_alternateScreen is cleared below. It is closed last, when
    // neither the members nor the display use that buffer.
    const HANDLE screen = m_alternateScreen.output;
    m_alternate = false;
    m_active = &m_main;
    m_output = m_main.output;
    m_alternateScreen = Screen{};
    SetConsole();
    ShowWindowAtOrigin("exit_mode3"); // sizes taken over while it was hidden may have moved its screen
    if (!CloseHandle(screen))
        throw TEmException(6, "exit_mode0", int(GetLastError()));
}

void TerminalEmulator::enter_mode(const ParameterList& p)
{
    const auto& v = p.values;
    static constexpr ParameterList none{};
    if (v[0])
        SetFlag(block::NewlineMode, true);
    if (v[1])
        SetFlag(block::KeypadMode, true);
    if (v[2])
        load_named_description(none);
    if (v[3]) {
        // The cursor goes home before the width changes, so it cannot be left in a column that no
        // longer exists. The buffer height is kept when it is larger than the visible rows, which
        // preserves the scroll-back.
        cursor_home(none);
        resizeConsole(132, Rows(), std::max<int>(Rows(), m_active->height));
    }
    if (v[4])
        m_insert = true;
    // The attributes are saved before the repaint overwrites them, for exit_mode to put back. 0x70
    // is the normal attribute 7 with foreground and background exchanged. The flag test keeps a
    // second request from saving the already reversed screen.
    if (v[5] && !m_reverseScreen) {
        ReadCells(toConsole(0, 0), DWORD(Columns()) * DWORD(Rows()), nullptr, &m_savedAttributes, "enter_mode0");
        m_current = m_base = m_default = 0x70;
        repaintScreen(0x70);
        m_reverseScreen = true;
    }
    if (v[6])
        cursor_normal(none);
    if (v[7])
        SetFlag(block::AutoWrap, true);
    if (v[8])
        SetFlag(block::ReverseWrap, true);
    // v[11] combines both actions: the cursor is saved while the old screen is still active, and
    // only then is the alternate one opened. exit_mode runs the reverse order, main screen first
    // and then the cursor.
    if (v[10] || v[11])
        save_cursor(none);
    if (v[9] || v[11])
        SwitchToAlternate();
}

void TerminalEmulator::exit_mode(const ParameterList& p)
{
    const auto& v = p.values;
    static constexpr ParameterList none{};
    if (v[0])
        SetFlag(block::NewlineMode, false);
    if (v[1])
        SetFlag(block::KeypadMode, false);
    if (v[2])
        load_named_description(none);
    if (v[3]) {
        cursor_home(none);
        resizeConsole(80, Rows(), std::max<int>(Rows(), m_active->height));
    }
    if (v[4])
        m_insert = false;
    if (v[5] && m_reverseScreen) {
        m_reverseScreen = false;
        m_current = m_base = m_default = 7;
        const DWORD cells = DWORD(Columns()) * DWORD(Rows());
        DWORD done = 0;
        // The saved attributes fit only if the size is unchanged. If 80 by 25 was saved (2000
        // cells) and the screen is now 132 by 25 (3300), they would land in the wrong cells, so
        // the screen gets the plain attribute 7 instead.
        if (m_savedAttributes.size() == cells) {
            if (!WriteConsoleOutputAttribute(m_output, m_savedAttributes.data(), cells, toConsole(0, 0), &done))
                throw TEmException(6, "exit_mode2", int(GetLastError()));
        } else {
            repaintScreen(7);
        }
        m_savedAttributes.clear();
    }
    if (v[6])
        cursor_invisible(none);
    if (v[7])
        SetFlag(block::AutoWrap, false);
    if (v[8])
        SetFlag(block::ReverseWrap, false);
    if (v[9] || v[11])
        SwitchToMain();
    if (v[10] || v[11])
        restore_cursor(none);
}

void TerminalEmulator::reset(const ParameterList&)
{
    // Leaving the alternate screen comes first, so everything below works on the main screen and
    // its size.
    SwitchToMain();
    const SHORT columns = SHORT(Columns()), rows = SHORT(Rows());
    // The size is read before the description is loaded and written back afterwards, so a reset
    // keeps the dimensions in use instead of those in the description.
    LoadTerminalDescription(nullptr);
    block::WriteI16(m_block, block::kColumns, columns);
    block::WriteI16(m_block, block::kRows, rows);
    // The title is held in the ANSI code page but set in the console's output code page, so it is
    // converted by way of UTF-16.
    const cpstring ansi(m_title.c_str(), DWORD(m_title.size()), GetACP());
    if (!SetConsoleTitleA(ToCodePageString(ToWideString(ansi), GetConsoleOutputCP()).Text()))
        throw TEmException(6, "reset0", int(GetLastError()));
    m_column = m_row = m_savedColumn = m_savedRow = 0;
    SetCursorShape(NormalCursorSize(), true, "reset1");
    PlaceCursor("reset2");
    ResetTerminalState();
    FillScreen("reset3", "reset4");
}

// ---- reports ----

LONG TerminalEmulator::SelectorValue(char selector, const char*& rest)
{
    switch (selector) {
    case 'a': return m_current;
    case 'b': return m_bottom;
    case 'c': return m_column;
    case 'e': return m_protected;
    case 'i': return m_insert;
    case 'l': return m_row;
    case 's': return m_invisible;
    case 't': return m_top;
    // This selector takes one more character from the template, and rest moves past it for the
    // caller. Digits 0 to 3 name a register, c the set in use, anything else the saved one. At the
    // end of the text rest stays on the terminator.
    case 'r': {
        const char which = *rest;
        if (which)
            ++rest;
        if (which >= '0' && which <= '3')
            return SetIdOf(m_sets[which - '0']);
        // Active line drawing is looked up as code page 0 and so reports id 3.
        return SetIdOf(which == 'c' ? (m_lineDrawing ? 0 : m_activeCodePage) : m_savedCodePage);
    }
    default: return 0;
    }
}

void TerminalEmulator::AppendReport(std::string& out, const char* text, ParameterMachine& machine)
{
    // The machine is cleared once for each report, not between the selectors of one template.
    machine.Clear();
    machine.Parameters().count = 0;
    for (const char* at = text; *at;) {
        // Text outside bars is copied. A field is a bar, a selector, an optional program and a
        // closing bar; two bars in a row stand for one literal bar.
        if (*at != '|') {
            out += *at++;
            continue;
        }
        ++at;
        if (*at == '|') {
            out += '|';
            ++at;
            continue;
        }
        if (!*at)
            break;
        const char selector = *at++;
        // This must run before the closing bar is searched, because selector r may move the
        // position. In |r1| the digit is consumed here and the program is empty.
        const LONG value = selector == 'p' ? m_reportValue : SelectorValue(selector, at);
        const char* end = std::strchr(at, '|');
        // The program ends at the next bar or, without one, at the end of the text. For |l| with
        // the cursor in row 4, the machine is run with the value 4 and the program ")", and its
        // first parameter is then printed in decimal.
        const std::string program = std::string(at, end ? size_t(end - at) : std::strlen(at)) + ")";
        machine.Run(BYTE(value & 0xFF), program);
        out += std::to_string(machine.Parameters().values[0]);
        if (!end)
            break;
        at = end + 1;
    }
}

void TerminalEmulator::send_custom_sequence(const ParameterList& p)
{
    std::string out;
    ParameterMachine machine;
    for (size_t k = 0; k < block::kReportCount; ++k) {
        if (p.values[k] == 0)
            continue;
        std::string_view text;
        const block::StringPlace place = block::StringAt(m_block, block::kReports + 2 * k, text);
        if (place == block::StringPlace::Outside)
            throw TEmException(2, "send_custom_sequence", "invalid pointer");
        // A report the description does not define is skipped silently; only a bad pointer is an
        // error.
        if (place == block::StringPlace::None)
            continue;
        // Kept in a member so that selector p can insert the number the peer sent with this
        // request.
        m_reportValue = p.values[k];
        // The view need not end in a zero byte, which AppendReport relies on to stop, so a
        // terminated copy is made.
        AppendReport(out, std::string(text).c_str(), machine);
    }
    if (out.empty())
        return;
    // All requested reports leave in one write. An exception in the loop therefore means that none
    // of them is sent.
    m_attachment->Put2(reinterpret_cast<const CryptoPP::byte*>(out.data()), out.size(), 0, true);
    FlushAttachment();
}

} // namespace qlr
