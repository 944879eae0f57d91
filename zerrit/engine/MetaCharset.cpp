#include "zerrit/engine/MetaCharset.h"

#include "zerrit/engine/CharsetLabels.h"

#include <string>

namespace zerrit {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text at `at` starts with `word` (lower case), ignoring case.
bool StartsWithWord(std::string_view text, size_t at, std::string_view word)
{
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != word[i])
            return false;
    return true;
}

// The position after the first `end` (lower case) at or after `from`, ignoring case; the text's end when
// there is none.
size_t Past(std::string_view text, size_t from, std::string_view end)
{
    for (size_t at = from; at < text.size(); ++at)
        if (StartsWithWord(text, at, end))
            return at + end.size();
    return text.size();
}

size_t SkipSpaces(std::string_view text, size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

struct Attribute {
    std::string name;  // lower case; empty when the tag has ended
    std::string value; // lower case
};

// The attributes of one tag, read from just after its name; `at` ends on the tag's ">" (or the text's end).
class TagAttributes {
public:
    TagAttributes(std::string_view text, size_t& at) : m_text(text), m_at(at) {}

    Attribute Next()
    {
        Attribute attribute;
        Read(&attribute);
        return attribute;
    }

    void SkipAll()
    {
        while (Read(nullptr)) {
        }
    }

private:
    // Reads the next attribute, into `attribute` unless null (tags that declare nothing are only passed
    // over); false when the tag has ended.
    bool Read(Attribute* attribute)
    {
        const auto keep = [&](std::string Attribute::*part, char c) {
            if (attribute)
                (attribute->*part) += Lower(c);
        };
        size_t nameSize = 0;
        while (m_at < m_text.size() && (IsSpace(m_text[m_at]) || m_text[m_at] == '/'))
            ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != '>' && !IsSpace(m_text[m_at]) && m_text[m_at] != '/' &&
               !(m_text[m_at] == '=' && nameSize != 0)) {
            keep(&Attribute::name, m_text[m_at++]);
            ++nameSize;
        }
        m_at = SkipSpaces(m_text, m_at);
        if (m_at == m_text.size() || m_text[m_at] != '=')
            return nameSize != 0;
        m_at = SkipSpaces(m_text, m_at + 1);
        if (m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\'')) {
            const char quote = m_text[m_at++];
            while (m_at < m_text.size() && m_text[m_at] != quote)
                keep(&Attribute::value, m_text[m_at++]);
            m_at += m_at < m_text.size() ? 1 : 0;
            return nameSize != 0;
        }
        while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && m_text[m_at] != '>')
            keep(&Attribute::value, m_text[m_at++]);
        return nameSize != 0;
    }

    std::string_view m_text;
    size_t& m_at;
};

// The code page a META tag declares; `at` is just after "<meta" and moves to the tag's ">".
std::optional<UINT> DeclaredBy(std::string_view text, size_t& at)
{
    TagAttributes tag(text, at);
    bool contentType = false;
    std::optional<UINT> byCharset;
    std::optional<UINT> byContent;
    for (Attribute attribute = tag.Next(); !attribute.name.empty(); attribute = tag.Next()) {
        if (attribute.name == "http-equiv")
            contentType = contentType || attribute.value == "content-type";
        else if (attribute.name == "charset" && !byCharset)
            byCharset = CodePageOfCharset(attribute.value);
        else if (attribute.name == "content" && !byContent)
            byContent = CodePageOfCharset(CharsetParameter(attribute.value));
    }
    std::optional<UINT> declared = byCharset ? byCharset : contentType ? byContent : std::nullopt;
    if (declared == kUtf16LittleEndian || declared == kUtf16BigEndian)
        declared = CP_UTF8;
    return declared;
}

bool EndsName(std::string_view text, size_t at) { return at == text.size() || IsSpace(text[at]) || text[at] == '/' || text[at] == '>'; }

// "script" or "style" when the tag whose name starts at `nameAt` opens an element whose contents are no markup.
std::string_view RawTextElement(std::string_view text, size_t nameAt)
{
    for (const std::string_view name : {std::string_view("script"), std::string_view("style")})
        if (StartsWithWord(text, nameAt, name) && EndsName(text, nameAt + name.size()))
            return name;
    return {};
}

} // namespace

std::optional<UINT> MetaCharset(std::string_view text)
{
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (StartsWithWord(text, at, "<!--")) {
            at = Past(text, at + 2, "-->"); // "<!-->" is a whole comment
        } else if (StartsWithWord(text, at, "<meta") && at + 5 < text.size() && EndsName(text, at + 5) && text[at + 5] != '>') {
            at += 5;
            if (const std::optional<UINT> declared = DeclaredBy(text, at))
                return declared;
        } else if (IsLetter(next) || (next == '/' && at + 2 < text.size() && IsLetter(text[at + 2]))) {
            const size_t nameAt = at + (next == '/' ? 2 : 1);
            const std::string_view rawText = next == '/' ? std::string_view() : RawTextElement(text, nameAt);
            at = nameAt;
            while (at < text.size() && !IsSpace(text[at]) && text[at] != '>')
                ++at;
            TagAttributes(text, at).SkipAll();
            if (!rawText.empty())
                at = Past(text, at, "</" + std::string(rawText));
        } else if (next == '!' || next == '/' || next == '?') {
            at = Past(text, at, ">");
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

} // namespace zerrit
