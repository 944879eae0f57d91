// The line being edited at a prompt: the buffer, the cursor position in it and the history index,
// with the edit keys. Echo (for a read that is not secret) goes straight to the console, whose
// screen the reader owns while it edits; the cursor moves over the cells each character takes (two
// for a wide one). The buffer holds at most MaxLength characters (further characters are dropped)
// and is wiped when the editor goes.
#pragma once

#include "dravo/console/Console.h"

#include <algorithm>
#include <deque>

class LineEditor {
public:
    static constexpr size_t MaxLength = 1024;

    // fromConsole: a carriage return ends the line (redirected input ignores it, so CR LF is one end).
    LineEditor(Console& console, bool secret, bool fromConsole, const std::deque<widestring>& history);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Draws the line after the prompt, which has just been written, the cursor put back where it was.
    void Redraw();
    // One key press; true when it was Enter (the line is then finished on the screen).
    bool HandleKey(const KEY_EVENT_RECORD& key);
    // Moves the cursor to the end of the line and to a fresh line.
    void FinishLine();
    // As FinishLine, for another thread's output; the next Redraw puts the cursor back.
    void StepAside();

    const widestring& Line() const { return m_line; }
    size_t Position() const { return m_pos; }

private:
    bool Echo() const { return !m_secret; }
    size_t Length() const { return m_line.CharCount(); }
    // The key's edit; true when it was Enter.
    bool Edit(const KEY_EVENT_RECORD& key);
    void HandleSpecialKey(WORD virtualKey);
    void Home();
    void End();
    void Recall(size_t index);
    void Backspace();
    void Delete();
    void Escape();
    void Type(WCHAR character);
    // The cells from the line's start to `position`, as a console `width` columns wide lays the
    // line out from the column after the prompt.
    uint32_t CellsTo(size_t position, uint32_t width) const;
    uint32_t CellsTo(size_t position) { return CellsTo(position, ScreenWidth()); }
    uint32_t ScreenWidth() { return static_cast<uint32_t>(std::max<SHORT>(m_console.Width(), 1)); }
    // Notes the width and the cursor the line is laid out for.
    void Remember();
    // A resize cuts the console's rows to a narrower width and moves the cursor into them, or
    // widens them: the line, no longer where the editor left it, is written again from its start.
    void Realign();
    // The cells the character before `position` takes, a blank the console left before it included.
    uint32_t CellsBefore(size_t position) { return CellsTo(position) - CellsTo(position - 1); }
    // The line has changed from `position` on, where the cursor stands; it took `oldCells` cells.
    // Writes its rest, blanks over what the old line took beyond it, and steps back to m_pos.
    void RedrawFrom(size_t position, uint32_t oldCells);
    // False when the cursor could not go all the way.
    bool StepBack(uint32_t cells);
    bool StepForward(uint32_t cells);

    Console& m_console;
    const bool m_secret;
    const bool m_fromConsole;
    const std::deque<widestring>& m_history;
    widestring m_line;
    size_t m_pos = 0;
    size_t m_historyIndex;
    SHORT m_startColumn = 0; // where the line begins, behind the prompt
    uint32_t m_width = 0;     // 0 before the line is drawn
    COORD m_cursor{0, 0};
};
