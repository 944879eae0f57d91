// The terminal: cursor, tab stops, scroll region, attributes, character sets and modes, and the
// 230 instructions the resolver finds, carried out on the console. The terminal screen of columns
// by rows cells is a window into the console buffer; rows above it keep what scrolled off.
// Failing console calls raise TEmException code 6 with the call site's label. Every count from the
// peer and every cursor result is clamped to the screen.
//
// Files: EmulatorSetup (construction, reload, table), EmulatorCursor (motion and tabs),
// EmulatorEditing (erase, insert, delete, scroll), EmulatorOutput (text, decoding, cell moves),
// EmulatorGeometry (console size), EmulatorKeys (keys, size reports), EmulatorModes (attribute
// sets, character sets, modes, reset, reports).
#pragma once

#include "wembic/ParameterBlock.h"
#include "wembic/ParameterMachine.h"
#include "wembic/ProtectionMap.h"
#include "wembic/TabStops.h"
#include "wembic/TerminalDescription.h"
#include "wembic/TerminalInputSink.h"

#include <cryptopp_network/wait.h>
#include <crypto++/cryptlib.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace qlr {

struct ConsoleHandles {
    HANDLE input;
    HANDLE output;
};

class TerminalEmulator : public CryptoPP::Waitable, public TerminalTarget {
public:
    using Instruction = void (TerminalEmulator::*)(const ParameterList&);

    // On the standard console handles [constructor0, constructor1].
    TerminalEmulator(const std::string& descriptionPath, const std::string& title,
                     CryptoPP::BufferedTransformation* attachment);
    // On the given console handles (which stay the caller's).
    TerminalEmulator(const std::string& descriptionPath, const std::string& title,
                     CryptoPP::BufferedTransformation* attachment, ConsoleHandles handles);
    ~TerminalEmulator() override;

    void SetInputSink(TerminalInputSink* sink) { m_sink = sink; }

    // TerminalTarget
    void CheckTerminal() override;
    // Inside a block the console cursor is placed once, at its end (or before an instruction that
    // may change the console's geometry), and the console's size is read again only after such an
    // instruction; outside one, both happen at once.
    void BeginBlock() override;
    void EndBlock() override;
    int outputRaw(const BYTE*& start, const BYTE* stop, const BYTE* end) override;
    void ExecuteInstruction(int code, const ParameterList& parameters) override;
    void ShowErrorInTitle(const char* text) override;

    // Replaces the description: by `name` (null keeps the path; a name with a separator is a
    // path; else the name replaces the path's last part). TEmException code 1 when refused.
    void LoadTerminalDescription(const char* name);

    // Encodes pending key presses and sends them (one pass of the main loop).
    void SendInput();
    // The bytes for one key press (at most 511); empty when the key sends nothing.
    std::string encodeKey(WORD virtualKey, DWORD controlState, WCHAR character);

    unsigned int GetMaxWaitObjectCount() const override;
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack) override;

    // Tells the peer the terminal's columns and rows (a window-change request).
    void SendWindowChange();

    bool FlushPending() const { return m_flushPending; }
    // A non-blocking flush of the link chain; remembers whether it is still pending.
    void FlushAttachment();
    // Restores the command-line title once an error text has shown for more than `seconds`.
    void RestoreTitleAfter(int seconds);

    // For tests and the main loop's checks.
    COORD Cursor() const { return {m_column, m_row}; }
    int Columns() const { return std::max<int>(block::ReadI16(m_block, block::kColumns), 1); }
    int Rows() const { return std::max<int>(block::ReadI16(m_block, block::kRows), 1); }
    WORD CurrentAttribute() const { return m_current; }
    bool AlternateScreen() const { return m_alternate; }
    std::pair<int, int> ScrollRegion() const { return {m_top, m_bottom}; }
    const TabStops& Tabs() const { return m_tabs; }
    const ProtectionMap& Protection() const { return m_protection; }
    SHORT OriginRow() const { return m_active->originRow; }
    const std::vector<BYTE>& Block() const { return m_block; }
    HANDLE ActiveOutput() const { return m_output; }

private:
    struct Screen {
        HANDLE output = nullptr;
        SHORT originColumn = 0;
        SHORT originRow = 0;
        LONG width = 0;
        LONG height = 0;
    };

    // The table of the 230 instructions, filled on the first call in the process.
    static const Instruction* InitInstructionTable();
    // An instruction that may change the console's size, inside a block: carried out as outside one.
    void ExecuteOutsideBlock(Instruction instruction, const ParameterList& parameters);

    // EmulatorSetup
    // The description at the path, with the emulator's checks; TEmException code 1 when refused.
    TerminalDescription ReadDescription() const;
    void ResetTerminalState();
    void FillScreen(const char* charLabel, const char* attributeLabel);

    // Helpers of the common rules
    bool Flag(size_t at) const { return m_block[at] != 0; }
    void SetFlag(size_t at, bool on) { m_block[at] = on ? 1 : 0; }
    WORD DrawingAttribute() const { return m_reverseScreen ? SwapColours(m_current) : m_current; }
    static WORD SwapColours(WORD attribute);
    void SetBase(WORD base);
    void KeepBrightRule();
    COORD toConsole(int column, int row) const;
    void PlaceCursor(const char* label);
    void PlaceCursorNow();
    void MoveCursor(int column, int row, const char* label);
    void ScrollUp(int top, int bottom, int n, WORD fill, const char* label);
    void ScrollDown(int top, int bottom, int n, WORD fill, const char* label);
    void ShowWindowAtOrigin(const char* label);
    void FillCells(COORD at, DWORD count, WCHAR character, WORD attribute, const char* label);
    // The last row of the screen holding a character other than a blank; 0 when there is none.
    int LastUsedRow();
    int LastUsedRow(const Screen& screen, int rows);
    bool ScreenCanMoveDown() const;
    void SetCursorShape(DWORD size, bool visible, const char* label);
    DWORD NormalCursorSize() const { return Flag(block::SmallCursor) ? 1 : 50; }
    int ClippedCount(long n) const;
    void Invoke(int registerIndex, const char* label);

    // EmulatorOutput
    // One character (a code point; U+FFFD stands for none) from the byte stream.
    char32_t decode(const BYTE*& position, const BYTE* end, bool& incomplete);
    void putCharacter(WCHAR character);
    void InsertCells(WCHAR unit, int cells);
    // `count` cells from `first` are to be overwritten: a wide character with one half among them
    // and one outside loses the outside half, which becomes a blank.
    void ClearCutHalves(COORD first, DWORD count, const char* label);
    // Whether `leading` and the cell after it hold the two halves of a wide character (read into `cells`).
    bool IsPairAt(COORD leading, CHAR_INFO (&cells)[2], const char* label);
    // Cells whose characters were replaced keep their colours but no longer hold halves.
    void DropHalfMarks(COORD first, DWORD count, const char* label);
    // The cell at `at`, one half of a wide character, becomes a blank of its colours.
    void BlankHalf(COORD at, const CHAR_INFO& half, const char* label);
    void MoveConsoleOutput(DWORD count, COORD from, COORD to);
    void repaintScreen(WORD attribute);
    void ReadCells(COORD at, DWORD count, std::vector<WCHAR>* characters, std::vector<WORD>* attributes,
                   const char* label);
    void ReadCells(const Screen& screen, COORD at, DWORD count, std::vector<WCHAR>* characters,
                   std::vector<WORD>* attributes, const char* label);

    // EmulatorGeometry
    void FollowConsole();
    void FollowConsoleOnce();
    void KeepInsideScreen();
    void resizeConsole(int columns, int rows, int bufferRows);
    void SetConsole();

    // EmulatorKeys
    void AppendKeyString(std::string& out, size_t k);
    void ScrollWindow(int lines, const char* readLabel, const char* setLabel);

    // EmulatorModes
    void SwitchToAlternate();
    void SwitchToMain();
    void SendReports(const ParameterList& p);
    void AppendReport(std::string& out, const char* text, ParameterMachine& machine);
    LONG SelectorValue(char selector, const char*& rest);

    // Instructions (EmulatorCursor, EmulatorEditing, EmulatorModes)
    void Nothing(const ParameterList&) {}
    void back_tab(const ParameterList&);
    void bell(const ParameterList&);
    void carriage_return(const ParameterList&);
    void change_scroll_region(const ParameterList&);
    void clear_all_tabs(const ParameterList&);
    void clear_screen(const ParameterList&);
    void clear_line(const ParameterList&);
    void clear_tabs(const ParameterList&);
    void column_address(const ParameterList&);
    void cursor_address(const ParameterList&);
    void index(const ParameterList&);
    void cursor_home(const ParameterList&);
    void cursor_invisible(const ParameterList&);
    void cursor_left(const ParameterList&);
    void cursor_normal(const ParameterList&);
    void cursor_right(const ParameterList&);
    void cursor_to_ll(const ParameterList&);
    void reverse_index(const ParameterList&);
    void cursor_visible(const ParameterList&);
    void delete_character(const ParameterList&);
    void delete_line(const ParameterList&);
    void invoke_character_set(const ParameterList&);
    void cursor_down(const ParameterList&);
    void invoke_g1(const ParameterList&);
    void toggle_reverse_screen(const ParameterList&);
    void enter_bold_mode(const ParameterList&);
    void exit_bold_mode(const ParameterList&);
    void enter_insert_mode(const ParameterList&);
    void enter_secure_mode(const ParameterList&);
    void set_protection(const ParameterList&);
    void swap_colors(const ParameterList&);
    void erase_chars(const ParameterList&);
    void invoke_g0(const ParameterList&);
    void exit_attribute_mode(const ParameterList&);
    void exit_secure_mode(const ParameterList&);
    void exit_insert_mode(const ParameterList&);
    void load_named_description(const ParameterList&);
    void selective_clear_screen(const ParameterList&);
    void insert_character(const ParameterList&);
    void insert_line(const ParameterList&);
    void parm_tab(const ParameterList&);
    void parm_back_tab(const ParameterList&);
    void parm_preline(const ParameterList&);
    void newline(const ParameterList&);
    void parm_newline(const ParameterList&);
    void parm_dch(const ParameterList&);
    void parm_delete_line(const ParameterList&);
    void parm_down_cursor(const ParameterList&);
    void parm_ich(const ParameterList&);
    void parm_index(const ParameterList&);
    void parm_insert_line(const ParameterList&);
    void parm_left_cursor(const ParameterList&);
    void parm_right_cursor(const ParameterList&);
    void parm_rindex(const ParameterList&);
    void parm_up_cursor(const ParameterList&);
    void repeat_char(const ParameterList&);
    void restore_cursor(const ParameterList&);
    void row_address(const ParameterList&);
    void save_cursor(const ParameterList&);
    void scroll_forward(const ParameterList&);
    void scroll_reverse(const ParameterList&);
    void set_attributes(const ParameterList&);
    void set_tab(const ParameterList&);
    void tab(const ParameterList&);
    void cursor_up(const ParameterList&);
    void selective_clear_line(const ParameterList&);
    void reset(const ParameterList&);
    void enter_mode(const ParameterList&);
    void exit_mode(const ParameterList&);
    void enter_am_mode(const ParameterList&);
    void exit_am_mode(const ParameterList&);
    void send_custom_sequence(const ParameterList&);
    void designate_character_set(const ParameterList&);
    void reset_colors(const ParameterList&);
    void set_foreground(const ParameterList&);
    void set_background(const ParameterList&);
    void set_a_foreground(const ParameterList&);
    void set_a_background(const ParameterList&);
    void error_instruction(const ParameterList&);
    void ClearRange(int mode, bool selective, const char* label);
    void ClearLineRange(int mode, bool selective, const char* label);
    void SetColour(WORD mask, int shift, WORD colour);
    // Colour c (0 to 7) of the foreground or background; another value gives the default one.
    void SetForeground(LONG c);
    void SetBackground(LONG c);

    const Instruction* m_instructions = InitInstructionTable();
    bool m_reverseScreen = false;
    Screen m_main;
    Screen m_alternateScreen;
    Screen* m_active = &m_main;
    std::unique_ptr<CryptoPP::BufferedTransformation> m_attachment;
    bool m_flushPending = false;
    TerminalInputSink* m_sink = nullptr;
    std::time_t m_errorTitleTime = 0;
    std::string m_title;
    std::string m_path;
    int m_sets[4] = {};       // G0..G3: code pages, 0 the line-drawing set
    int m_activeCodePage = 0;
    int m_savedCodePage = 0;
    bool m_lineDrawing = false;
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    SHORT m_column = 0;
    SHORT m_row = 0;
    SHORT m_savedColumn = 0;
    SHORT m_savedRow = 0;
    TabStops m_tabs;
    int m_top = 0;    // scroll region, rows inclusive, 0 <= top <= bottom < rows
    int m_bottom = 0;
    WORD m_current = 7;
    WORD m_base = 7;
    WORD m_saved = 7;
    WORD m_default = 7;
    bool m_insert = false;
    bool m_invisible = false;
    bool m_protected = false;
    bool m_alternate = false;
    ProtectionMap m_protection;
    std::vector<WORD> m_savedAttributes;
    std::vector<BYTE> m_block;
    LONG m_reportValue = 0; // [k] of the report being built

    // Inside a block (see BeginBlock): the console cursor waiting to be placed, and whether the
    // console's size was read since the last instruction that may change it.
    bool m_inBlock = false;
    bool m_geometryKnown = false;
    struct PendingCursor {
        const char* label = nullptr; // null: nothing waits
        HANDLE output = nullptr;
        COORD at{};
    } m_pendingCursor;

    // A run of cells written but not yet sent to the console (EmulatorOutput).
    std::vector<CHAR_INFO> m_run;
    // A wide character has been written: its halves may be on the screen.
    bool m_wideWritten = false;
};

} // namespace qlr
