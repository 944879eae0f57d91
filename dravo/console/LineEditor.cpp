// The edit keys of the line reader.
#include "dravo/console/LineEditor.h"

#include "dravo/console/ConsoleState.h"

namespace {

constexpr WCHAR Backspace = 8;
constexpr WCHAR Tab = 9;
constexpr WCHAR LineFeed = 10;
constexpr WCHAR CarriageReturn = 13;
constexpr WCHAR Escape = 27;

} // namespace

LineEditor::LineEditor(Console& console, bool secret, bool fromConsole, const std::deque<widestring>& history)
    : m_console(console), m_secret(secret), m_fromConsole(fromConsole), m_history(history),
      m_historyIndex(history.size())
{
    m_line.reserve(MaxLength);
}

LineEditor::~LineEditor()
{
    m_line.resize(m_line.capacity());
    m_line.Wipe();
}

void LineEditor::Redraw()
{
    if (m_line.empty() || !Echo())
        return;
    m_console.WriteText(m_line);
    StepBack(Length() - m_pos);
}

void LineEditor::StepBack(size_t count)
{
    for (size_t i = 0; i < count; ++i)
        m_console.CursorLeft(false);
}

void LineEditor::WriteAndStepBack(widestring& rest)
{
    if (Echo()) {
        m_console.WriteText(rest);
        StepBack(rest.size());
    }
    rest.Wipe();
}

bool LineEditor::HandleKey(const KEY_EVENT_RECORD& key)
{
    const WCHAR character = key.uChar.UnicodeChar;
    switch (character) {
    case 0:
        HandleSpecialKey(key.wVirtualKeyCode);
        return false;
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
            --m_pos;
            if (Echo())
                m_console.CursorLeft(false);
        }
        break;
    case VK_RIGHT:
        if (m_pos < Length()) {
            ++m_pos;
            if (Echo())
                m_console.CursorRight(false);
        }
        break;
    case VK_UP:
        if (Echo() && m_historyIndex > 0)
            Recall(--m_historyIndex);
        break;
    case VK_DOWN:
        if (Echo() && !m_history.empty() && m_historyIndex + 1 < m_history.size())
            Recall(++m_historyIndex);
        break;
    case VK_INSERT:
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
        if (Echo() && !m_console.CursorLeft(false))
            break;
        --m_pos;
    }
}

void LineEditor::End()
{
    while (m_pos < Length()) {
        if (Echo() && !m_console.CursorRight(false))
            break;
        ++m_pos;
    }
}

void LineEditor::FinishLine()
{
    End();
    const bool wrapped = m_console.GetScreenBufferInfo().dwCursorPosition.X == 0 && m_pos > 0 && Length() > 0;
    if (!wrapped)
        m_console.WriteText(u"\n");
}

void LineEditor::StepAside()
{
    const size_t position = m_pos;
    FinishLine();
    m_pos = position;
}

void LineEditor::Recall(size_t index)
{
    StepBack(m_pos);
    m_console.ClearChars(static_cast<DWORD>(Length()));
    m_line.Wipe();
    m_line.assign(m_history[index], 0, MaxLength);
    m_console.WriteText(m_line);
    m_pos = Length();
}

void LineEditor::Backspace()
{
    if (m_pos == 0)
        return;
    if (Echo())
        m_console.CursorLeft(false);
    if (m_pos == Length()) {
        m_line.pop_back();
        --m_pos;
        if (Echo()) {
            m_console.WriteText(u" ");
            m_console.CursorLeft(false);
        }
        return;
    }
    widestring rest(m_line, m_pos);
    rest.push_back(u' ');
    --m_pos;
    m_line.erase(m_pos, 1);
    WriteAndStepBack(rest);
}

void LineEditor::Delete()
{
    if (m_pos >= Length())
        return;
    m_line.erase(m_pos, 1);
    widestring rest(m_line, m_pos);
    rest.push_back(u' ');
    WriteAndStepBack(rest);
}

void LineEditor::Escape()
{
    while (m_pos > 0) {
        --m_pos;
        if (Echo())
            m_console.CursorLeft(false);
    }
    if (Echo())
        m_console.ClearChars(static_cast<DWORD>(Length()));
    m_line.Wipe();
    m_line.clear();
}

void LineEditor::Type(WCHAR character)
{
    const bool atEnd = m_pos >= Length();
    const bool overwrite = ConsoleInternals::State().overwriteMode;
    if ((atEnd || !overwrite) && m_line.size() >= MaxLength)
        return; // the line is full
    if (Echo())
        m_console.WriteText(widestring(&character, 1));
    if (atEnd)
        m_line.push_back(character);
    else if (overwrite)
        m_line[m_pos] = character;
    else {
        m_line.insert(m_pos, 1, character);
        widestring rest(m_line, m_pos + 1);
        WriteAndStepBack(rest);
    }
    ++m_pos;
}
