#include "ssh2/tallowin/support/TextWrap.h"

#include <climits>

namespace {

constexpr DWORD QueryFoldFlags = MAP_FOLDCZONE | MAP_PRECOMPOSED | MAP_FOLDDIGITS;
constexpr std::size_t FoldSlack = 100; // room beyond twice the length for characters that expand
constexpr char16_t FoldFailure[] = u"[ERROR - unable to fold text to be wrapped]";

constexpr char16_t Tab = 9, LineFeed = 10, CarriageReturn = 13, Space = 32;
constexpr DWORD MinimumWidth = 63;

bool IsLineEnd(char16_t c) { return c == LineFeed || c == CarriageReturn; }

// Walks one folded text, cutting it into lines (see WrapFoldedText).
class LineWrapper {
public:
    LineWrapper(std::u16string& out, const std::u16string& text, DWORD width, DWORD indent,
                const std::u16string& separator)
        : m_out(out), m_text(text), m_indent(indent), m_separator(separator)
    {
        const DWORD widest = width < MinimumWidth ? MinimumWidth : width;
        m_lineWidth = widest > indent ? widest - indent : 0;
        m_lookBack = m_lineWidth <= 80 ? 20 : m_lineWidth / 4;
    }

    void Run()
    {
        for (size_t i = 0; i < m_text.size(); ++i)
            Step(i);
        if (m_lineStart < m_text.size())
            Emit(m_text.size());
    }

private:
    void Step(size_t i)
    {
        const char16_t c = m_text[i];
        const char16_t previousLineEnd = m_lastLineEnd;
        m_lastLineEnd = 0;
        bool lineEnded = false;
        if (c == Tab || c == Space) {
            SetBreak(i);
            m_column += c == Tab ? 8 : 1;
        } else if ((c == LineFeed && previousLineEnd == CarriageReturn) ||
                   (c == CarriageReturn && previousLineEnd == LineFeed)) {
            m_lineStart = m_breakPos = i + 1;
        } else if (IsLineEnd(c)) {
            SetBreak(i);
            m_lastLineEnd = c;
            lineEnded = true;
        } else {
            ++m_column;
        }

        if (m_column > m_lineWidth) {
            if (m_breakPos == m_lineStart || i - m_breakPos > m_lookBack) {
                m_breakPos = i;
                m_breakColumn = m_column - 1;
            }
            Emit(m_breakPos);
        } else if (lineEnded) {
            Emit(m_breakPos);
        }
    }

    void SetBreak(size_t i)
    {
        m_breakPos = i;
        m_breakColumn = m_column;
    }

    // Emits the line from m_lineStart up to end (excluded); the next line starts at end, or behind
    // it when end holds a line end or a space.
    void Emit(size_t end)
    {
        if (!m_firstLine) {
            m_out += m_separator;
            m_out.append(m_indent, Space);
        }
        m_firstLine = false;
        m_out.append(m_text, m_lineStart, end - m_lineStart);
        m_column -= m_breakColumn;
        m_breakColumn = 0;
        m_lineStart = end;
        if (end < m_text.size() && (IsLineEnd(m_text[end]) || m_text[end] == Space)) {
            if (m_text[end] == Space)
                m_column -= 1;
            ++m_lineStart;
        }
        m_breakPos = m_lineStart;
    }

    std::u16string& m_out;
    const std::u16string& m_text;
    DWORD m_indent;
    const std::u16string& m_separator;
    DWORD m_lineWidth;
    DWORD m_lookBack;

    size_t m_lineStart = 0;
    size_t m_breakPos = 0;      // equals m_lineStart while the line has no break position
    DWORD m_breakColumn = 0;    // column just before m_breakPos
    DWORD m_column = 0;
    char16_t m_lastLineEnd = 0; // the CR or LF that ended the previous line, else 0
    bool m_firstLine = true;
};

// The folded text into a buffer of twice its length and FoldSlack, or FoldFailure when it does not fold.
std::u16string FoldForWrapping(const std::u16string& text)
{
    if (text.size() > (INT_MAX - FoldSlack) / 2)
        return FoldFailure;
    std::u16string folded(2 * text.size() + FoldSlack, 0);
    const int length = FoldStringW(QueryFoldFlags, text.data(), static_cast<int>(text.size()), folded.data(),
                                   static_cast<int>(folded.size()));
    if (length == 0)
        return FoldFailure;
    folded.resize(static_cast<std::size_t>(length));
    return folded;
}

} // namespace

void WrapFoldedText(std::u16string& out, const std::u16string& folded, DWORD width, DWORD indent,
                    const std::u16string& separator)
{
    if (width == 0) {
        for (char16_t c : folded)
            out += IsLineEnd(c) ? Space : c;
        return;
    }
    LineWrapper(out, folded, width, indent, separator).Run();
}

void FoldAndWrapText(std::u16string& out, const std::u16string& text, DWORD width, DWORD indent,
                     const std::u16string& separator)
{
    if (!text.empty())
        WrapFoldedText(out, FoldForWrapping(text), width, indent, separator);
}
