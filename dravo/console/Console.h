// Console: the one way dravo reads from and writes to its console. It holds no data: every object
// works on the same process-wide state (ConsoleState.h), so objects may be made and dropped freely
// on any thread. With standard output a file or a pipe the operations work on a simulated 80-by-25
// screen and the text goes out line by line (ANSI code page to a file, OEM to a pipe); with a
// handle missing, output does nothing and input ends at once.
//
// Failures of console calls raise KvLib::ConsoleException naming the call, of events and waits
// KvLib::EventException, of redirected reads and writes KvLib::FileException.
#pragma once

#include "dravo/console/UiConsole.h"

#include <windows.h>

// A line that its writer keeps drawing in place, a transfer's progress line: while one is shown, a
// message starts on a line of its own and the status line is drawn again below it.
class StatusLine {
public:
    // Draws the line again from its start; called from any thread, with the console held.
    virtual void RedrawStatusLine() = 0;

protected:
    ~StatusLine() = default;
};

class Console : public virtual ClientLib::UiOutput, public virtual ClientLib::UiConsole {
public:
    // Holds the console for writes that no other thread's output may come between (an output
    // section and the console lock); every drawing of a status line is done holding it.
    class ExclusiveOutput {
    public:
        explicit ExclusiveOutput(Console& console);
        ~ExclusiveOutput();
        ExclusiveOutput(const ExclusiveOutput&) = delete;
        ExclusiveOutput& operator=(const ExclusiveOutput&) = delete;

    private:
        Console& m_console;
    };

    // Determines the handle types on first use.
    Console();
    // Writes a pending redirected line out.
    ~Console() override;

    using UiConsole::ReadLine;
    using UiConsole::Write;

    // The standard-input handle, taken from the system once; null when missing.
    HANDLE InputHandle() const;
    bool IsInputMissing() const;
    bool IsOutputMissing() const;
    DWORD GetInputType() const;
    DWORD GetOutputType() const;
    bool IsInputRedirected() const;
    bool IsOutputRedirected() const;

    // Screen and cursor; with output missing or redirected these report the substitute screen
    // and cursor, and the setters do nothing.
    CONSOLE_SCREEN_BUFFER_INFO GetScreenBufferInfo();
    // The screen buffer's column count.
    SHORT Width();
    void SetCursorPosition(COORD position);
    void SetTextAttribute(WORD attribute);
    CONSOLE_CURSOR_INFO GetCursorInfo();
    void SetCursorInfo(const CONSOLE_CURSOR_INFO& info);
    void SetCursorSize(DWORD percent);
    void ShowCursor(bool visible);
    // One cell left or right; at a row's edge to the end of the row above or the start of the row
    // below, unless withinRow. False when it cannot move.
    bool CursorLeft(bool withinRow);
    bool CursorRight(bool withinRow);
    // Overwrite mode shows a half-cell cursor, insert mode a tenth.
    void SetOverwriteMode(bool overwrite);

    // The text as it stands: no colours, no output section.
    void WriteText(const widestring& text);
    // An output section: waits while another thread edits a line at the prompt, then writes the
    // text wrapped or in colour runs.
    void Write(const ColoredText& text) override;
    // The message, on a line of its own below a shown status line, which is then drawn again.
    void WriteMessage(const widestring& text, int32_t level) override;
    // The status line now shown; null: none. Called with the console held.
    void ShowStatusLine(StatusLine* line);
    void WriteColored(const widestring& text, const ColourMap& colours, bool wrap);
    void WriteColored(const widestring& text, bool wrap, const ColourMap& colours);
    void WriteColorRuns(const widestring& text, const ColourMap& colours);
    void WriteWrapped(const widestring& text, const ColourMap& colours, int32_t indent);
    // Blanks `count` cells from the cursor, which stays; redirected: pads the line to the column.
    void ClearChars(DWORD count);
    // Redirected output: writes the pending line out and starts a fresh one.
    void FinishStatusLine();
    void BeginOutput();
    void EndOutput();
    // Redirected output: text that has left the pending line, with CR LF line ends and a line
    // break after every 80 characters. The caller holds the console lock.
    void WriteRedirected(const widestring& text);

    // Input (ConsoleInput.cpp). ReadLine: false when input is missing, ended or the read was
    // cancelled. CancelInput returns once a running ReadLine has returned.
    bool ReadLine(LineRequest& request) override;
    void CancelInput();
    bool ReadInputRecord(INPUT_RECORD& record);
    bool IsInputAtEnd() const;
};
