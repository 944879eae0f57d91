// TerminalEmulator: construction, description reload, the instruction table and the helpers of
// the common rules.
#include "wembic/TerminalEmulator.h"

#include "wembic/AsyncBeeper.h"
#include "wembic/QlrException.h"
#include "wembic/TerminalDescription.h"

#include "foundation/TextClasses.h"
#include "foundation/TextConversion.h"

#include <algorithm>
#include <utility>

namespace qlr {
namespace {

// Brings a console-backed terminal to its starting state and routes instruction codes to member
// functions. Construction reads the description first, then takes over the console's mode and
// size, and finally sets cursor, attributes and character sets, as the later steps use what the
// earlier ones stored. Instructions run through a table indexed by code. Between BeginBlock and
// EndBlock cursor placements are only recorded, except for instructions that may change the
// geometry, which run as if the block were closed. Failed console calls mostly surface as
// TEmException code 6 with a label naming the call, and an unusable description as code 1.
constexpr int kUsAscii = 20127;

// Whether an instruction may change the console's geometry, the screen buffer in use or the
// description's size: load_named_description, reset, enter_mode and exit_mode.
bool MayChangeGeometry(int code) { return code == 45 || code == 96 || code == 98 || code == 99; }

// GetStdHandle gives INVALID_HANDLE_VALUE on failure but null when the process has no such
// standard handle, so both are refused here.
HANDLE StdHandle(DWORD which, const char* label)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        throw TEmException(6, label, int(GetLastError()));
    return handle;
}

void SetTitleText(const std::string& title, const char* label)
{
    // The title's bytes are in the ANSI code page, while SetConsoleTitleA reads them in the
    // console's, so they go through UTF-16 to the output code page.
    const cpstring ansi(title.c_str(), DWORD(title.size()), GetACP());
    const cpstring shown = ToCodePageString(ToWideString(ansi), GetConsoleOutputCP());
    if (!SetConsoleTitleA(shown.Text()))
        throw TEmException(6, label, int(GetLastError()));
}

} // namespace

// The braces evaluate the two lookups left to right, so a missing input handle is reported before
// a missing output handle, and neither failure reaches the other constructor's body.
TerminalEmulator::TerminalEmulator(const std::string& descriptionPath, const std::string& title,
                                   CryptoPP::BufferedTransformation* attachment)
    : TerminalEmulator(descriptionPath, title, attachment,
                       ConsoleHandles{StdHandle(STD_INPUT_HANDLE, "constructor0"),
                                      StdHandle(STD_OUTPUT_HANDLE, "constructor1")})
{
}

TerminalEmulator::TerminalEmulator(const std::string& descriptionPath, const std::string& title,
                                   CryptoPP::BufferedTransformation* attachment, ConsoleHandles handles)
    : m_attachment(attachment), m_title(title), m_path(descriptionPath)
{
    // Needs m_path, which the initialiser list has already set. The size fields written below go
    // into this block, so it must be loaded first.
    m_block = ReadDescription().block;
    m_input = handles.input;
    m_output = handles.output;
    SetTitleText(m_title, "constructor2");
    // This replaces the whole input mode: line input, echo and processed input go off, so keys
    // arrive singly and Ctrl+C comes as a key, while buffer size changes are reported as events.
    if (!SetConsoleMode(m_input, ENABLE_WINDOW_INPUT))
        throw TEmException(6, "constructor3", int(GetLastError()));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(m_output, &info))
        throw TEmException(6, "constructor4", int(GetLastError()));
    // The console's size replaces the one from the file. Columns come from the buffer's width,
    // rows from the visible window: Top 100 and Bottom 129 give 30 rows, however tall the buffer
    // is.
    block::WriteI16(m_block, block::kColumns, info.dwSize.X);
    block::WriteI16(m_block, block::kRows, SHORT(info.srWindow.Bottom - info.srWindow.Top + 1));
    // The emulated screen starts at the buffer's first row; the full buffer height is kept so that
    // ScreenCanMoveDown can tell how much room is left below.
    m_main = Screen{m_output, 0, 0, info.dwSize.X, info.dwSize.Y};
    // Must be set before PlaceCursor and FillScreen, because toConsole reads the origin through
    // m_active.
    m_active = &m_main;
    m_alternate = false;
    m_column = m_row = m_savedColumn = m_savedRow = 0;
    SetCursorShape(NormalCursorSize(), true, "constructor6");
    PlaceCursor("constructor7");
    // Has to come before the G1 choice on the next line, since it sets all of m_sets to US-ASCII.
    ResetTerminalState();
    m_sets[1] = 0; // G1 starts as the line-drawing set
    m_activeCodePage = int(GetConsoleOutputCP());
    m_savedCodePage = m_activeCodePage;
    m_errorTitleTime = 0;
    FillScreen("constructor8", "constructor9");
}

// Closes just the alternate screen's buffer, and only while that screen is in use; the input and
// main output handles are left open.
TerminalEmulator::~TerminalEmulator()
{
    if (m_alternate && m_alternateScreen.output)
        CloseHandle(m_alternateScreen.output);
}

// Returns a fresh object and leaves m_block alone, so a failed read keeps the description in use.
// The second check runs only when the file could be read, and whichever fails supplies the reason
// text.
TerminalDescription TerminalEmulator::ReadDescription() const
{
    TerminalDescription description;
    std::string reason;
    if (!ReadTerminalDescription(m_path, description, reason) || !UsableByEmulator(description, reason))
        throw TEmException(1, reason.c_str());
    return description;
}

// Tab stops, region, attributes, protection, character sets and flags as a fresh terminal has them.
void TerminalEmulator::ResetTerminalState()
{
    // The tab width comes from the block, so a description must be loaded before this is called.
    m_tabs.Reset(block::ReadI16(m_block, block::kTabWidth), Columns());
    m_top = 0;
    // The region's rows are zero-based and inclusive: 25 rows give 0 to 24. The lower bound keeps
    // the bottom from becoming -1 when there are no rows.
    m_bottom = std::max(Rows() - 1, 0);
    // 7 is the three foreground colour bits without intensity on a black background.
    m_current = m_base = m_default = 7;
    m_protected = false;
    m_protection.Resize(Columns(), Rows());
    m_reverseScreen = m_invisible = m_insert = m_lineDrawing = false;
    std::fill(std::begin(m_sets), std::end(m_sets), kUsAscii);
}

void TerminalEmulator::FillScreen(const char* charLabel, const char* attributeLabel)
{
    const COORD origin = toConsole(0, 0);
    // One run covers the whole screen because a console fill goes on at the next buffer row: 80 by
    // 25 is 2000 cells. This relies on Columns() being the buffer's full width.
    const DWORD cells = DWORD(Columns()) * DWORD(Rows());
    DWORD done = 0;
    if (!FillConsoleOutputCharacterW(m_output, u' ', cells, origin, &done))
        throw TEmException(6, charLabel, int(GetLastError()));
    if (!FillConsoleOutputAttribute(m_output, DrawingAttribute(), cells, origin, &done))
        throw TEmException(6, attributeLabel, int(GetLastError()));
}

// A null name rereads the current file. A name with a slash or backslash replaces the path; any
// other name is looked up beside the current file.
void TerminalEmulator::LoadTerminalDescription(const char* name)
{
    if (name) {
        const std::string given(name);
        if (given.find_first_of("\\/") != std::string::npos) {
            m_path = given;
        } else {
            // With m_path "C:\term\a" and the name "b" the result is "C:\term\b"; a path without a
            // directory is replaced by the name alone.
            const size_t slash = m_path.find_last_of("\\/");
            m_path = slash == std::string::npos ? given : m_path.substr(0, slash + 1) + given;
        }
    }
    TerminalDescription description = ReadDescription();
    // Built before m_block is replaced, so a resolver part with wrong offsets throws while the old
    // block and resolver are both still in place.
    auto resolver = std::make_unique<InstructionResolver>(description.resolver); // IRsException code 1
    m_block = std::move(description.block);
    m_protection.Resize(Columns(), Rows());
    // The sink takes ownership of the new resolver; without a sink it is freed on return, having
    // served as a check of the tables.
    if (m_sink)
        m_sink->ReplaceResolver(std::move(resolver));
}

void TerminalEmulator::ExecuteInstruction(int code, const ParameterList& parameters)
{
    // Codes outside the table are ignored, which includes the resolver's negative results -1 and
    // -2.
    if (code < 0 || code >= kInstructionCount)
        return;
    if (m_inBlock && MayChangeGeometry(code))
        ExecuteOutsideBlock(m_instructions[code], parameters);
    else
        (this->*m_instructions[code])(parameters);
}

void TerminalEmulator::ExecuteOutsideBlock(Instruction instruction, const ParameterList& parameters)
{
    // As outside a block: the cursor placed before and during it, the console's size read after it.
    PlaceCursorNow();
    // PlaceCursorNow has just sent the waiting position, so the instruction starts from the real
    // cursor; with the flag off, its own placements take effect at once.
    m_inBlock = m_geometryKnown = false;
    // The destructor turns block mode on again when the instruction returns and also when it
    // throws. Setting plain true is right because the caller comes here only from inside a block.
    struct BackInBlock {
        bool& inBlock;
        ~BackInBlock() { inBlock = true; }
    } back{m_inBlock};
    (this->*instruction)(parameters);
}

void TerminalEmulator::ShowErrorInTitle(const char* text)
{
    // The result is ignored, so failing to show an error does not raise another one.
    SetConsoleTitleA(text);
    m_errorTitleTime = std::time(nullptr);
}

void TerminalEmulator::RestoreTitleAfter(int seconds)
{
    // Zero means that no error title is showing. The comparison is strict: with 5 seconds, an age
    // of 5 keeps the error text and 6 restores the title.
    if (m_errorTitleTime != 0 && std::difftime(std::time(nullptr), m_errorTitleTime) > seconds) {
        SetTitleText(m_title, "title");
        // Cleared after the title is set, so if SetTitleText throws, the next call tries again.
        m_errorTitleTime = 0;
    }
}

// Does not block and passes the flush down the whole chain; a true result means it was held up and
// is still pending.
void TerminalEmulator::FlushAttachment() { m_flushPending = m_attachment->Flush(false, -1, false); }

// The 1 is the console input handle that GetWaitObjects adds, so the two functions must change
// together.
unsigned int TerminalEmulator::GetMaxWaitObjectCount() const { return 1 + m_attachment->GetMaxWaitObjectCount(); }

void TerminalEmulator::GetWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack)
{
    container.AddHandle(m_input, CryptoPP::CallStack("TerminalEmulator::GetWaitObjects() - console input", &callStack));
    m_attachment->GetWaitObjects(container,
                                 CryptoPP::CallStack("TerminalEmulator::GetWaitObjects() - attachment", &callStack));
}

const TerminalEmulator::Instruction* TerminalEmulator::InitInstructionTable()
{
    // Built once, on the first call, and shared by all emulators; the returned pointer stays valid
    // because the array is static.
    static const auto table = [] {
        std::array<Instruction, kInstructionCount> t;
        // Codes without an entry below, such as 9 and 15, do nothing, so ExecuteInstruction can
        // call through any slot without a null check.
        t.fill(&TerminalEmulator::Nothing);
        t[0] = &TerminalEmulator::back_tab;
        t[1] = &TerminalEmulator::bell;
        t[2] = &TerminalEmulator::carriage_return;
        t[3] = &TerminalEmulator::change_scroll_region;
        t[4] = &TerminalEmulator::clear_all_tabs;
        t[5] = &TerminalEmulator::clear_screen;
        t[6] = &TerminalEmulator::clear_line;
        t[7] = &TerminalEmulator::clear_tabs;
        t[8] = &TerminalEmulator::column_address;
        t[10] = &TerminalEmulator::cursor_address;
        t[11] = &TerminalEmulator::index;
        t[12] = &TerminalEmulator::cursor_home;
        t[13] = &TerminalEmulator::cursor_invisible;
        t[14] = &TerminalEmulator::cursor_left;
        t[16] = &TerminalEmulator::cursor_normal;
        t[17] = &TerminalEmulator::cursor_right;
        t[18] = &TerminalEmulator::cursor_to_ll;
        t[19] = &TerminalEmulator::reverse_index;
        t[20] = &TerminalEmulator::cursor_visible;
        t[21] = &TerminalEmulator::delete_character;
        t[22] = &TerminalEmulator::delete_line;
        t[23] = &TerminalEmulator::invoke_character_set;
        t[24] = &TerminalEmulator::cursor_down;
        t[25] = &TerminalEmulator::invoke_g1;
        t[26] = &TerminalEmulator::toggle_reverse_screen;
        t[27] = &TerminalEmulator::enter_bold_mode;
        t[28] = &TerminalEmulator::exit_bold_mode;
        t[30] = &TerminalEmulator::exit_bold_mode;
        t[31] = &TerminalEmulator::enter_insert_mode;
        t[32] = &TerminalEmulator::enter_secure_mode;
        t[33] = &TerminalEmulator::set_protection;
        t[34] = &TerminalEmulator::swap_colors;
        t[36] = &TerminalEmulator::erase_chars;
        t[37] = &TerminalEmulator::invoke_g0;
        t[38] = &TerminalEmulator::exit_attribute_mode;
        t[39] = &TerminalEmulator::exit_secure_mode;
        t[41] = &TerminalEmulator::exit_insert_mode;
        t[42] = &TerminalEmulator::exit_bold_mode;
        // Codes 45, 96, 98 and 99 are also listed in MayChangeGeometry; renumbering one here means
        // changing it there.
        t[45] = &TerminalEmulator::load_named_description;
        t[50] = &TerminalEmulator::selective_clear_screen;
        t[51] = &TerminalEmulator::insert_character;
        t[52] = &TerminalEmulator::insert_line;
        t[54] = &TerminalEmulator::parm_tab;
        t[55] = &TerminalEmulator::parm_back_tab;
        t[57] = &TerminalEmulator::parm_preline;
        t[58] = &TerminalEmulator::newline;
        t[59] = &TerminalEmulator::parm_newline;
        t[60] = &TerminalEmulator::parm_dch;
        t[61] = &TerminalEmulator::parm_delete_line;
        t[62] = &TerminalEmulator::parm_down_cursor;
        t[63] = &TerminalEmulator::parm_ich;
        t[64] = &TerminalEmulator::parm_index;
        t[65] = &TerminalEmulator::parm_insert_line;
        t[66] = &TerminalEmulator::parm_left_cursor;
        t[67] = &TerminalEmulator::parm_right_cursor;
        t[68] = &TerminalEmulator::parm_rindex;
        t[69] = &TerminalEmulator::parm_up_cursor;
        t[76] = &TerminalEmulator::repeat_char;
        t[81] = &TerminalEmulator::restore_cursor;
        t[82] = &TerminalEmulator::row_address;
        t[83] = &TerminalEmulator::save_cursor;
        t[84] = &TerminalEmulator::scroll_forward;
        t[85] = &TerminalEmulator::scroll_reverse;
        t[86] = &TerminalEmulator::set_attributes;
        t[87] = &TerminalEmulator::set_tab;
        t[89] = &TerminalEmulator::tab;
        t[92] = &TerminalEmulator::cursor_up;
        t[93] = &TerminalEmulator::selective_clear_line;
        t[96] = &TerminalEmulator::reset;
        t[98] = &TerminalEmulator::enter_mode;
        t[99] = &TerminalEmulator::exit_mode;
        t[100] = &TerminalEmulator::enter_am_mode;
        t[101] = &TerminalEmulator::exit_am_mode;
        t[104] = &TerminalEmulator::send_custom_sequence;
        t[108] = &TerminalEmulator::designate_character_set;
        t[136] = &TerminalEmulator::reset_colors;
        t[141] = &TerminalEmulator::set_foreground;
        t[142] = &TerminalEmulator::set_background;
        t[196] = &TerminalEmulator::set_a_foreground;
        t[197] = &TerminalEmulator::set_a_background;
        // The highest index in use, so kInstructionCount must be at least 230.
        t[229] = &TerminalEmulator::error_instruction;
        return t;
    }();
    return table.data();
}

// ---- helpers of the common rules ----


WORD TerminalEmulator::SwapColours(WORD a)
{
    // Exchanges bits 0 to 2 with bits 4 to 6 and leaves both intensity bits where they are: 0x1E
    // becomes 0x69. Applying it twice gives the original back.
    return WORD((a & ~0x77) | (a & 0x07) << 4 | (a & 0x70) >> 4);
}

void TerminalEmulator::SetBase(WORD base)
{
    m_base = base;
    // While text is invisible the new base is only recorded, so a colour change does not make
    // hidden text appear.
    if (!m_invisible)
        m_current = base;
}

void TerminalEmulator::KeepBrightRule()
{
    if (Flag(block::KeepBright))
        return;
    // Without the KeepBright flag the foreground intensity goes from the base, 0x0F becoming 0x07,
    // and from the current attribute too unless text is invisible.
    m_base &= WORD(~FOREGROUND_INTENSITY);
    if (!m_invisible)
        m_current &= WORD(~FOREGROUND_INTENSITY);
}

COORD TerminalEmulator::toConsole(int column, int row) const
{
    // Screen positions are relative to the active screen's origin: with originRow 100, row 3 is
    // buffer row 103.
    return {SHORT(m_active->originColumn + column), SHORT(m_active->originRow + row)};
}

void TerminalEmulator::PlaceCursor(const char* label)
{
    // Each call overwrites the waiting position, so of many moves within a block just the last
    // reaches the console. The output handle is recorded with it, keeping the position tied to the
    // buffer it was meant for.
    m_pendingCursor = {label, m_output, toConsole(m_column, m_row)};
    if (!m_inBlock)
        PlaceCursorNow();
}

void TerminalEmulator::PlaceCursorNow()
{
    // The record is emptied before the console call, so a failed placement is not repeated later.
    // A null label means nothing is waiting.
    const PendingCursor cursor = std::exchange(m_pendingCursor, PendingCursor{});
    if (cursor.label && !SetConsoleCursorPosition(cursor.output, cursor.at))
        throw TEmException(6, cursor.label, int(GetLastError()));
}

void TerminalEmulator::BeginBlock()
{
    m_inBlock = true;
    m_geometryKnown = false;
}

void TerminalEmulator::EndBlock()
{
    // The flag goes off before the cursor is placed, so the block is closed even if the placement
    // throws.
    m_inBlock = false;
    m_geometryKnown = false;
    PlaceCursorNow();
}

void TerminalEmulator::MoveCursor(int column, int row, const char* label)
{
    // Out-of-range targets stop at the edge: with 80 columns, 85 becomes 79 and -3 becomes 0.
    // std::clamp needs at least one column and one row here.
    m_column = SHORT(std::clamp(column, 0, Columns() - 1));
    m_row = SHORT(std::clamp(row, 0, Rows() - 1));
    PlaceCursor(label);
}

void TerminalEmulator::SetCursorShape(DWORD size, bool visible, const char* label)
{
    // The size is the filled percentage of the cell, and the console accepts 1 to 100.
    const CONSOLE_CURSOR_INFO cursor{size, visible ? TRUE : FALSE};
    if (!SetConsoleCursorInfo(m_output, &cursor))
        throw TEmException(6, label, int(GetLastError()));
}

void TerminalEmulator::FillCells(COORD at, DWORD count, WCHAR character, WORD attribute, const char* label)
{
    // Must come before the fill, while the range still holds its old cells.
    ClearCutHalves(at, count, label);
    DWORD done = 0;
    if (!FillConsoleOutputCharacterW(m_output, character, count, at, &done) ||
        !FillConsoleOutputAttribute(m_output, attribute, count, at, &done))
        throw TEmException(6, label, int(GetLastError()));
}

bool TerminalEmulator::ScreenCanMoveDown() const
{
    // With a height of 300 and 25 rows the origin may advance as far as row 275. The alternate
    // screen does not move.
    return !m_alternate && m_active->originRow < m_active->height - Rows();
}

int TerminalEmulator::ClippedCount(long n) const
{
    const long columns = Columns();
    // The upper limit is one line more than a full screen, so an excessive count still tests as
    // too long while the sums below stay small.
    n = std::clamp(n, 0L, columns * Rows() + columns);
    // The row of the cell just after the run. On an 80 by 25 screen at column 70 of row 24, a
    // count of 10 ends exactly at the screen's end and is kept, while 11 runs past it and is cut
    // to the 10 cells left on the line. The cut is to the current line, even from a higher row.
    const long reach = (m_column + n) / columns + m_row;
    if (reach > Rows() || (reach == Rows() && (m_column + n) % columns != 0))
        return int(columns - m_column);
    return int(n);
}

} // namespace qlr
