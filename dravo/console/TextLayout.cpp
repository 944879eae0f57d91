// Word wrap and colour attributes of the console's coloured writes.
#include "dravo/console/TextLayout.h"

#include <algorithm>

namespace {

constexpr WORD BackgroundBits = 0xF0;

bool IsNtPlatform()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// Moves the colour entries at `from` and behind by `delta` characters.
void MoveEntries(ColourMap& colours, uint32_t from, int64_t delta)
{
    ColourMap moved;
    for (const auto& [position, index] : colours)
        moved[position >= from ? static_cast<uint32_t>(position + delta) : position] = index;
    colours.swap(moved);
}

// Builds the wrapped text and its colour map, as the console of `width` columns with the cursor in
// column `x` would show it.
class WrapBuilder {
public:
    WrapBuilder(uint32_t width, uint32_t x, uint32_t indent, const ColourMap& colours, ColumnMeasure measure)
        : m_width(width), m_x(x), m_indent(indent), m_measure(measure), m_colours(colours)
    {
    }

    void Word(const std::u16string& word)
    {
        const uint32_t length = TextColumns(word, m_measure);
        if (length <= m_width - m_x) {
            Append(word);
            m_x += length;
        } else if (length < (m_width - m_indent) * 40 / 100) {
            DropTrailingBlanks();
            Insert(u"\n" + Indent());
            Append(word);
            m_x = m_indent + length;
        } else if (m_indent == 0) {
            Append(word);
            m_x = ColumnAfter(word);
        } else
            Cut(word);
    }

    // The separator behind a word of `wordLength` characters.
    void Separator(WCHAR separator, size_t wordLength)
    {
        if (m_x >= m_width)
            m_x = 0;
        const bool wrapped = m_x == 0 && wordLength > 0;
        const uint32_t at = Position();
        if (separator == u'\n') {
            if (wrapped)
                MoveEntries(m_colours, at + 1, -1); // dropped: the console has already wrapped
            else {
                m_text.push_back(u'\n');
                m_x = 0;
            }
            return;
        }
        if (wrapped) {
            m_text.append(Indent());
            MoveEntries(m_colours, at + 1, static_cast<int64_t>(m_indent) - 1);
            m_x = m_indent;
            return;
        }
        // A blank that would fill the line's last column breaks the line instead.
        if (++m_x == m_width) {
            m_text.push_back(u'\n');
            Insert(Indent());
            m_x = m_indent;
        } else
            m_text.push_back(u' ');
    }

    const widestring& Text() const { return m_text; }
    const ColourMap& Colours() const { return m_colours; }

private:
    uint32_t Position() const { return static_cast<uint32_t>(m_text.size()); }
    std::u16string Indent() const { return std::u16string(m_indent, u' '); }
    void Append(const std::u16string& text) { m_text.append(text); }
    // A broken line ends without blanks: the entries on a dropped blank go to the place of the
    // break, those behind move back.
    void DropTrailingBlanks()
    {
        const size_t end = m_text.find_last_not_of(u' ') + 1;
        const uint32_t count = static_cast<uint32_t>(m_text.size() - end);
        if (count == 0)
            return;
        ColourMap moved;
        for (const auto& [position, index] : m_colours)
            moved[position < end ? position : position < end + count ? static_cast<uint32_t>(end) : position - count] =
                index;
        m_colours.swap(moved);
        m_text.erase(end);
    }
    // Inserted characters push the entries at and behind the place.
    void Insert(const std::u16string& text)
    {
        MoveEntries(m_colours, Position(), static_cast<int64_t>(text.size()));
        m_text.append(text);
    }
    // The cursor column once the console has written `text` from the cursor, wrapping at the right
    // edge (before a wide character that finds only the last column left).
    uint32_t ColumnAfter(const std::u16string& text) const
    {
        uint32_t x = m_x;
        for (const WCHAR character : text) {
            const uint32_t columns = m_measure(character);
            if (x + columns > m_width)
                x = 0;
            x += columns;
            if (x >= m_width)
                x = 0;
        }
        return x;
    }
    // A long word with an indent is cut at the right edge and goes on after the indent.
    void Cut(std::u16string rest)
    {
        for (;;) {
            const uint32_t room = m_width - m_x;
            if (TextColumns(rest, m_measure) <= room) {
                Append(rest);
                m_x += TextColumns(rest, m_measure);
                return;
            }
            const size_t head = HeadLength(rest, room, m_measure);
            const bool leavesAColumn = TextColumns(std::u16string_view(rest).substr(0, head), m_measure) < room;
            Append(rest.substr(0, head));
            rest.erase(0, head);
            if (leavesAColumn)
                Insert(u"\n"); // a wide character does not fit the column left
            Insert(Indent());
            m_x = m_indent;
        }
    }

    const uint32_t m_width;
    uint32_t m_x;
    const uint32_t m_indent;
    const ColumnMeasure m_measure;
    ColourMap m_colours; // positions in the text built so far followed by the text still to come
    widestring m_text;
};

} // namespace

WORD ColourAttribute(int32_t index, WORD base)
{
    static const bool nt = IsNtPlatform();
    if (!nt || (base & BackgroundBits) != 0)
        return base;
    if (index == 2)
        return static_cast<WORD>((base & 0xFFF9) | 0x09);
    if (index % 2 != 0)
        return static_cast<WORD>(base | 0x0D);
    return base;
}


WrappedText WrapText(const widestring& text, const ColourMap& colours, uint32_t width, uint32_t x, int32_t indent,
                     ColumnMeasure measure)
{
    width = std::max<uint32_t>(width, 1);
    x = std::min(x, width);
    const uint32_t usedIndent = indent < 0 || static_cast<uint32_t>(indent) >= width ? 0 : static_cast<uint32_t>(indent);
    WrapBuilder builder(width, x, usedIndent, colours, measure);
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find_first_of(u" \n", position);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string word = text.substr(position, end - position);
        builder.Word(word);
        if (end == text.size())
            break;
        builder.Separator(text[end], word.size());
        position = end + 1;
    }
    return {builder.Text(), builder.Colours()};
}
