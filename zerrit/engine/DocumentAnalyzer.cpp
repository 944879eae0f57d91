#include "zerrit/engine/DocumentAnalyzer.h"

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/TextRules.h"

#include <algorithm>
#include <utility>

namespace zerrit {
namespace {

// About as many document bytes as make one table entry in running text.
constexpr size_t kBytesPerEntry = 8;

struct DepthTag {
    std::string_view name;
    int counter;
};

// Tags that open (and, with "/" in front, close) a counted element.
constexpr std::array<DepthTag, 8> kDepthTags = {{
    {"H1", 0}, {"H2", 1}, {"H3", 2}, {"H4", 3}, {"H5", 4}, {"H6", 5}, {"TITLE", 6}, {"A", 7},
}};

struct CollectedWord {
    std::string word;
    bool phraseEnd = false;
    bool atTag = false; // stopped before a "<" (document text only)
};

// Collects one word from text at pos: it ends at a blank, at the end, after a "," or "." (consumed, phrase
// end; a "." after an "@" belongs to a document word), or before the byte that follows a "-" (the "-" is
// dropped, so well-known gives two words). Document text also stops before a "<".
CollectedWord CollectWord(std::string_view text, size_t& pos, bool documentText)
{
    CollectedWord result;
    const size_t start = pos;
    size_t end = pos;  // the word is text[start, end)
    bool hasAt = false;
    for (; pos < text.size() && !IsBlank(static_cast<unsigned char>(text[pos])); end = ++pos) {
        const char c = text[pos];
        if (documentText && c == '<') {
            result.atTag = true;
            break;
        }
        if (c == ',' || (c == '.' && !(documentText && hasAt))) {
            ++pos;
            result.phraseEnd = true;
            break;
        }
        if (pos > start && text[pos - 1] == '-' && c != '-') {
            --end;
            break;
        }
        hasAt = hasAt || c == '@';
    }
    result.word.assign(text.substr(start, end - start));
    return result;
}

void SkipBlanks(std::string_view text, size_t& pos, size_t end)
{
    while (pos < end && IsBlank(static_cast<unsigned char>(text[pos])))
        ++pos;
}

size_t FindFrom(std::string_view text, char c, size_t pos)
{
    const size_t at = text.find(c, pos);
    return at == std::string_view::npos ? text.size() : at;
}

std::string MetaWords(std::string_view attributes, std::string_view upper, bool nameFirst)
{
    if (nameFirst) {
        const size_t content = FirstPos("CONTENT", upper);
        return std::string(attributes.substr(std::min(content - 1 + 7, attributes.size())));
    }
    const long count = static_cast<long>(LastPos("NAME", upper)) - 2;
    return count > 0 ? std::string(attributes.substr(0, static_cast<size_t>(count))) : std::string();
}

std::string AltWord(std::string_view attributes, std::string_view upper)
{
    const size_t alt = FirstPos("ALT", upper);
    if (alt == 0)
        return {};
    size_t pos = alt - 1 + 3;
    while (pos < attributes.size() && (IsBlank(static_cast<unsigned char>(attributes[pos])) || attributes[pos] == '='))
        ++pos;
    size_t end = pos;
    while (end < attributes.size() && !IsBlank(static_cast<unsigned char>(attributes[end])) && attributes[end] != '=')
        ++end;
    return std::string(attributes.substr(pos, end - pos));
}

} // namespace

DocumentAnalyzer::DocumentAnalyzer(AnalysisFilters filters) : m_filters(std::move(filters)) {}

KeywordTable DocumentAnalyzer::TakeTable()
{
    KeywordTable table = std::move(m_table);
    m_table.Clear();
    return table;
}

std::uint16_t DocumentAnalyzer::ElementsFromDepths() const
{
    std::uint16_t set = 0;
    for (size_t j = 0; j < m_depth.size(); ++j)
        if (m_depth[j] > 0)
            set |= static_cast<std::uint16_t>(1u << j);
    return set;
}

std::uint16_t DocumentAnalyzer::AttributeElements() const
{
    if (m_lastTag == "IMG")
        return kFromImageAlt;
    if (m_lastTag == "META") {
        switch (m_metaKind) {
        case MetaKind::Keywords: return kFromMetaKeywords;
        case MetaKind::Description: return kFromMetaDescription;
        case MetaKind::Other: return kFromOtherMeta;
        }
    }
    return ElementsFromDepths();
}

bool DocumentAnalyzer::GetNextWord(int slot)
{
    for (;;) {
        if (m_attributePending && ReadAttributeWord(slot))
            return true;
        SkipBlanks(m_document, m_position, m_document.size());
        if (m_position >= m_document.size())
            return false;
        CollectedWord collected = CollectWord(m_document, m_position, true);
        if (collected.atTag && collected.word.empty()) {
            if (slot > 1)
                m_window[slot - 1].phraseEnd = true;
            ReadTag();
            continue;
        }
        if (collected.word.empty())
            continue;
        m_window[slot] = Tword{std::move(collected.word), ElementsFromDepths(), collected.phraseEnd};
        return true;
    }
}

void DocumentAnalyzer::ChangeDepth(const std::string& name)
{
    const bool closing = !name.empty() && name[0] == '/';
    const std::string_view bare = std::string_view(name).substr(closing ? 1 : 0);
    for (const DepthTag& tag : kDepthTags)
        if (tag.name == bare)
            m_depth[tag.counter] += closing ? -1 : 1;
}

void DocumentAnalyzer::ReadTag()
{
    ++m_position; // the "<"
    SkipBlanks(m_document, m_position, m_document.size());
    const size_t nameStart = m_position;
    while (m_position < m_document.size() && !IsBlank(static_cast<unsigned char>(m_document[m_position])) &&
           m_document[m_position] != '>')
        ++m_position;
    const std::string name = UpperCase1252(m_document.substr(nameStart, m_position - nameStart));
    m_lastTag = name;
    ChangeDepth(name);
    if (name == "SCRIPT" || name == "STYLE")
        ReadScriptOrStyle(name);
    else
        ReadAttributeText(name);
}

void DocumentAnalyzer::ReadScriptOrStyle(const std::string& name)
{
    m_position = FindFrom(m_document, '>', m_position);
    if (m_position >= m_document.size())
        return;
    const bool selfClosed = m_position > 0 && m_document[m_position - 1] == '/';
    if (!selfClosed) {
        const std::string closing = "/" + name;
        for (;;) {
            m_position = FindFrom(m_document, '<', m_position);
            if (m_position >= m_document.size())
                return;
            const size_t nameStart = ++m_position;
            while (m_position < m_document.size() && !IsBlank(static_cast<unsigned char>(m_document[m_position])) &&
                   m_document[m_position] != '<' && m_document[m_position] != '>')
                ++m_position;
            if (UpperCase1252(m_document.substr(nameStart, m_position - nameStart)) == closing)
                break;
        }
    }
    m_position = std::min(m_position + 1, m_document.size());
}

void DocumentAnalyzer::ReadAttributeText(const std::string& name)
{
    const size_t end = FindFrom(m_document, '>', m_position);
    const std::string_view attributes = m_document.substr(m_position, end - m_position);
    m_position = std::min(end + 1, m_document.size());

    std::string words;
    const std::string upper = UpperCase1252(attributes);
    if (name == "META") {
        const size_t namePos = FirstPos("NAME", upper);
        const size_t contentPos = FirstPos("CONTENT", upper);
        const bool nameFirst = namePos > 0 && namePos < contentPos;
        const auto before = [&](std::string_view key) {
            if (nameFirst) {
                const size_t at = FirstPos(key, upper);
                return at > 0 && at < contentPos;
            }
            return LastPos(key, upper) > LastPos("CONTENT", upper);
        };
        m_metaKind = MetaKind::Other;
        if (before("KEYWORDS"))
            m_metaKind = MetaKind::Keywords;
        if (before("DESCRIPTION"))
            m_metaKind = MetaKind::Description;
        words = MetaWords(attributes, upper, nameFirst);
    } else if (name == "IMG") {
        words = AltWord(attributes, upper);
    }
    words = TrimQuotes(words);
    if (!words.empty()) {
        m_attributeText = std::move(words);
        m_attributePosition = 1;
        m_attributePending = true;
    }
}

bool DocumentAnalyzer::ReadAttributeWord(int slot)
{
    const size_t length = m_attributeText.size();
    for (;;) {
        size_t pos = m_attributePosition - 1;
        SkipBlanks(m_attributeText, pos, length - 1);
        m_attributePosition = pos + 1;
        if (m_attributePosition >= length) {
            m_attributePending = false;
            return false;
        }
        CollectedWord collected = CollectWord(m_attributeText, pos, false);
        m_attributePosition = pos + 1;
        if (!collected.word.empty()) {
            m_window[slot] = Tword{std::move(collected.word), AttributeElements(), collected.phraseEnd};
            return true;
        }
        if (m_attributePosition >= length) {
            m_attributePending = false;
            return false;
        }
    }
}

bool DocumentAnalyzer::IsFiltered(std::string& word)
{
    if (word.size() <= 2 || IsStopListEntry(word))
        return true;
    StripPunctuation(word);
    if (!m_filters.ignoredUpper.empty() && m_filters.ignoredUpper.count(UpperCase1252(word)) != 0)
        return true;
    return word.empty();
}

void DocumentAnalyzer::AddPhrases(int shortest, int longest)
{
    // The words joined by blanks, cut to kMaxKeywordLength bytes; each phrase is a prefix of it, and so is
    // its hash.
    std::array<char, kMaxKeywordLength> text;
    size_t size = 0;
    std::uint32_t hash = KeywordTable::kHashStart;
    const auto append = [&](std::string_view part) {
        part = part.substr(0, text.size() - size);
        part.copy(text.data() + size, part.size());
        size += part.size();
        hash = KeywordTable::CaseBlindHash(part, hash);
    };
    std::uint16_t elements = 0;
    for (int k = 1; k <= longest; ++k) {
        if (k > 1) {
            if (m_window[k - 1].phraseEnd)
                return;
            append(" ");
        }
        append(m_window[k].word);
        elements = k == 1 ? m_window[1].elements : elements & m_window[k].elements;
        if (k >= shortest)
            AddEntry(std::string_view(text.data(), size), hash, elements);
    }
}

void DocumentAnalyzer::AddEntry(std::string_view text, std::uint32_t hash, std::uint16_t elements)
{
    const bool excluded = ((elements & kInTitle) && m_filters.excludeTitle) ||
                          ((elements & kFromMetaDescription) && m_filters.excludeMetaDescription) ||
                          ((elements & kFromMetaKeywords) && m_filters.excludeMetaKeywords) ||
                          ((elements & kFromImageAlt) && m_filters.excludeAltTag);
    if (excluded)
        return;
    const bool phrase = text.find(' ') != std::string_view::npos;
    (phrase ? m_totals.phrasesCounted : m_totals.wordsCounted) += 1;
    text = text.substr(0, kMaxKeywordLength);
    if (text.size() < 2)
        return;
    m_table.AddLater(text, hash, elements, m_totals.wordsCounted,
                     phrase ? &m_totals.distinctPhrases : &m_totals.distinctWords);
}

void DocumentAnalyzer::ShiftWindow()
{
    for (int k = 1; k < 4; ++k)
        m_window[k] = std::move(m_window[k + 1]);
    m_window[4].elements = 0;
}

void DocumentAnalyzer::ClearSlot(int slot) { m_window[slot] = Tword{}; }

bool DocumentAnalyzer::ReadAcceptedWord(int slot)
{
    if (!GetNextWord(slot))
        return false;
    while (IsFiltered(m_window[slot].word)) {
        ClearSlot(slot);
        if (!GetNextWord(slot))
            return false;
    }
    return true;
}

void DocumentAnalyzer::ProcessDocument(std::string_view document)
{
    m_document = document.substr(0, document.find('\0'));
    m_position = 0;
    m_depth.fill(0);
    m_window.fill(Tword{});
    m_attributeText.clear();
    m_attributePending = false;
    m_lastTag.clear();
    m_metaKind = MetaKind::Other;
    m_table.Clear();
    m_table.Reserve(m_document.size() / kBytesPerEntry);
    m_totals = AnalysisTotals{};

    int filled = 0;
    for (int slot = 1; slot <= 4; ++slot) {
        if (ReadAcceptedWord(slot)) {
            ++filled;
            AddPhrases(slot, slot);
        }
    }
    ShiftWindow();
    while (ReadAcceptedWord(4)) {
        AddPhrases(1, 4);
        ShiftWindow();
    }
    for (int j = 1; j < filled; ++j) {
        AddPhrases(1, filled - j);
        ShiftWindow();
    }
    m_table.Flush();
}

} // namespace zerrit
