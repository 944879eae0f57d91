// The edit keys of the line reader.
#include "dravo/console/LineEditor.h"

#include "dravo/console/ConsoleState.h"
#include "dravo/console/TextColumns.h"

#include <algorithm>

namespace {

// Edits one input line and keeps its picture on the screen in step. HandleKey first repairs the
// picture if the console was resized, then applies the key to the buffer and finally notes width
// and cursor for the next comparison. Cursor moves are counted in screen cells by CellsTo, while
// m_pos counts characters. A secret read goes through the same edits without drawing the
// characters. Redraw must run once the prompt stands, since it fixes the column that the cell
// counts start from.
constexpr WCHAR Backspace = 8;
constexpr WCHAR Tab = 9;
constexpr WCHAR LineFeed = 10;
constexpr WCHAR CarriageReturn = 13;
constexpr WCHAR Escape = 27;

} // namespace

// The history is held by reference and must outlive the editor. The index starts one past the
// newest entry, so the first Up recalls that one.
LineEditor::LineEditor(Console& console, bool secret, bool fromConsole, const std::deque<widestring>& history)
    : m_console(console), m_secret(secret), m_fromConsole(fromConsole), m_history(history),
      m_historyIndex(history.size())
{
    // Room for the longest line at once, so that typing does not move the buffer and leave old
    // copies of the text in freed memory.
    m_line.reserve(MaxLength);
}

LineEditor::~LineEditor()
{
    // Characters erased earlier may still lie beyond the current length; growing to the full
    // capacity brings them under the wipe.
    m_line.resize(m_line.capacity());
    m_line.Wipe();
}

void LineEditor::Redraw()
{
    m_startColumn = m_console.GetScreenBufferInfo().dwCursorPosition.X;
    if (!m_line.empty() && Echo()) {
        m_console.WriteText(m_line);
        StepBack(CellsTo(Length()) - CellsTo(m_pos));
    }
    Remember();
}

void LineEditor::Remember()
{
    const CONSOLE_SCREEN_BUFFER_INFO info = m_console.GetScreenBufferInfo();
    m_width = static_cast<uint32_t>(std::max<SHORT>(info.dwSize.X, 1));
    m_cursor = info.dwCursorPosition;
}

void LineEditor::Realign()
{
    if (!Echo() || m_width == 0)
        return;
    const CONSOLE_SCREEN_BUFFER_INFO info = m_console.GetScreenBufferInfo();
    const uint32_t width = static_cast<uint32_t>(std::max<SHORT>(info.dwSize.X, 1));
    const COORD cursor = info.dwCursorPosition;
    const uint32_t start = static_cast<uint32_t>(std::max<SHORT>(m_startColumn, 0));
    if ((width == m_width && cursor.X == m_cursor.X && cursor.Y == m_cursor.Y) || start >= width)
        return;
    // Where the line began and how many rows it took, as it was laid out.
    const SHORT startRow = static_cast<SHORT>(m_cursor.Y - (start + CellsTo(m_pos, m_width)) / m_width);
    // With a start column of 10, an old width of 80 and 150 cells, (10 + 150) / 80 + 1 gives 3
    // rows. The old width counts the rows, the new one tells how much to clear in them.
    const uint32_t rows = (start + CellsTo(Length(), m_width)) / m_width + 1;
    m_console.SetCursorPosition({static_cast<SHORT>(start), std::max<SHORT>(startRow, 0)});
    m_console.ClearChars(rows * width - start);
    m_console.WriteText(m_line);
    StepBack(CellsTo(Length(), width) - CellsTo(m_pos, width));
    Remember();
}

// The width must not be 0. With width 80 and start 78, a narrow character followed by a wide one
// takes 4 cells: one, the blank in column 79, and two on the next row.
uint32_t LineEditor::CellsTo(size_t position, uint32_t width) const
{
    const ColumnMeasure measure = ScreenColumns();
    uint32_t at = static_cast<uint32_t>(std::max<SHORT>(m_startColumn, 0));
    const uint32_t start = at;
    for (size_t i = 0; i < position && i < m_line.size(); ++i) {
        const uint32_t columns = measure(m_line[i]);
        if (columns == 2 && at % width == width - 1)
            ++at; // the last column of a row stays blank
        at += columns;
    }
    return at - start;
}

bool LineEditor::StepBack(uint32_t cells)
{
    for (uint32_t i = 0; i < cells; ++i)
        if (!m_console.CursorLeft(false))
            return false;
    return true;
}

bool LineEditor::StepForward(uint32_t cells)
{
    for (uint32_t i = 0; i < cells; ++i)
        if (!m_console.CursorRight(false))
            return false;
    return true;
}

void LineEditor::RedrawFrom(size_t position, uint32_t oldCells)
{
    if (!Echo())
        return;
    const uint32_t end = CellsTo(Length());
    widestring rest(m_line, std::min(position, m_line.size()));
    // A shorter line leaves old cells behind: deleting from "abc" goes from 3 cells to 2, so one
    // blank is written and stepped back over as well.
    const uint32_t blanks = oldCells > end ? oldCells - end : 0;
    rest.append(blanks, u' ');
    m_console.WriteText(rest);
    rest.Wipe();
    StepBack(end + blanks - CellsTo(m_pos));
}

bool LineEditor::HandleKey(const KEY_EVENT_RECORD& key)
{
    // The edits move the cursor relative to where it stands, so the screen must match m_pos before
    // any of them runs.
    Realign();
    const bool finished = Edit(key);
    Remember();
    return finished;
}

bool LineEditor::Edit(const KEY_EVENT_RECORD& key)
{
    const WCHAR character = key.uChar.UnicodeChar;
    switch (character) {
    case 0:
        HandleSpecialKey(key.wVirtualKeyCode);
        return false;
    // The qualified name picks the character constant; inside the class the plain name means the
    // method.
    case ::Backspace:
        Backspace();
        return false;
    case Tab:
        return false;
    case CarriageReturn:
        if (!m_fromConsole)
            return false;
        [[fallthrough]];
    case LineFeed:
        FinishLine();
        return true;
    case ::Escape:
        Escape();
        return false;
    default:
        Type(character);
        return false;
    }
}

void LineEditor::HandleSpecialKey(WORD virtualKey)
{
    switch (virtualKey) {
    case VK_HOME:
        Home();
        break;
    case VK_END:
        End();
        break;
    case VK_LEFT:
        if (m_pos > 0) {
            // Measured before m_pos changes, because CellsBefore looks at the character to the
            // left of the position given.
            if (Echo())
                StepBack(CellsBefore(m_pos));
            --m_pos;
        }
        break;
    case VK_RIGHT:
        if (m_pos < Length()) {
            if (Echo())
                StepForward(CellsBefore(m_pos + 1));
            ++m_pos;
        }
        break;
    case VK_UP:
        if (Echo() && m_historyIndex > 0)
            Recall(--m_historyIndex);
        break;
    case VK_DOWN:
        // Stops at the newest entry; going down past it does not bring back what was typed before
        // the recall.
        if (Echo() && !m_history.empty() && m_historyIndex + 1 < m_history.size())
            Recall(++m_historyIndex);
        break;
    case VK_INSERT:
        // The mode lives in the process-wide state, so it outlasts this line.
        m_console.SetOverwriteMode(!ConsoleInternals::State().overwriteMode);
        break;
    case VK_DELETE:
        Delete();
        break;
    default:
        break;
    }
}

void LineEditor::Home()
{
    while (m_pos > 0) {
        // Stopping at a failed step keeps m_pos on the character the cursor really reached.
        if (Echo() && !StepBack(CellsBefore(m_pos)))
            break;
        --m_pos;
    }
}

void LineEditor::End()
{
    while (m_pos < Length()) {
        if (Echo() && !StepForward(CellsBefore(m_pos + 1)))
            break;
        ++m_pos;
    }
}

void LineEditor::FinishLine()
{
    End();
    // A line that exactly fills its row, such as 70 cells from column 10 at width 80, has already
    // put the cursor on a fresh row; a newline would add an empty one.
    const bool wrapped = m_console.GetScreenBufferInfo().dwCursorPosition.X == 0 && m_pos > 0 && Length() > 0;
    if (!wrapped)
        m_console.WriteText(u"\n");
}

void LineEditor::StepAside()
{
    Realign();
    // FinishLine moves m_pos to the end, so the position is kept for the Redraw that must follow.
    const size_t position = m_pos;
    FinishLine();
    m_pos = position;
}

void LineEditor::Recall(size_t index)
{
    // The old line's cells are counted and cleared while m_line still holds it. Callers check that
    // the index is valid and the read is not secret.
    StepBack(CellsTo(m_pos));
    m_console.ClearChars(CellsTo(Length()));
    m_line.Wipe();
    m_line.assign(m_history[index], 0, MaxLength);
    m_console.WriteText(m_line);
    m_pos = Length();
}

void LineEditor::Backspace()
{
    if (m_pos == 0)
        return;
    // Must be taken before the erase, as RedrawFrom can no longer tell how far the old line
    // reached.
    const uint32_t oldCells = Echo() ? CellsTo(Length()) : 0;
    if (Echo())
        StepBack(CellsBefore(m_pos));
    --m_pos;
    m_line.erase(m_pos, 1);
    RedrawFrom(m_pos, oldCells);
}

void LineEditor::Delete()
{
    if (m_pos >= Length())
        return;
    const uint32_t oldCells = Echo() ? CellsTo(Length()) : 0;
    m_line.erase(m_pos, 1);
    RedrawFrom(m_pos, oldCells);
}

void LineEditor::Escape()
{
    if (Echo()) {
        StepBack(CellsTo(m_pos));
        m_console.ClearChars(CellsTo(Length()));
    }
    m_pos = 0;
    // Clearing alone only sets the length to 0 and would leave the characters in the buffer.
    m_line.Wipe();
    m_line.clear();
}

void LineEditor::Type(WCHAR character)
{
    const bool atEnd = m_pos >= Length();
    const bool overwrite = ConsoleInternals::State().overwriteMode;
    // Overwriting inside a full line is still allowed, since it does not make the line longer.
    if ((atEnd || !overwrite) && m_line.size() >= MaxLength)
        return; // the line is full
    if (atEnd) {
        if (Echo())
            m_console.WriteText(widestring(&character, 1));
        m_line.push_back(character);
        ++m_pos;
        return;
    }
    const ColumnMeasure measure = ScreenColumns();
    if (overwrite && measure(m_line[m_pos]) == measure(character)) { // the rest keeps its cells
        if (Echo())
            m_console.WriteText(widestring(&character, 1));
        m_line[m_pos++] = character;
        return;
    }
    const uint32_t oldCells = Echo() ? CellsTo(Length()) : 0;
    if (overwrite)
        m_line[m_pos] = character;
    else
        m_line.insert(m_pos, 1, character);
    // The old position is passed, but m_pos has moved on before the call runs, so the cursor ends
    // up behind the new character.
    RedrawFrom(m_pos++, oldCells);
}
