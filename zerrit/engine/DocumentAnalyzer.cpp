/*
 * Counts the words of an HTML text and its phrases of two to four words. ProcessDocument slides a
 * window of four slots over the document: ReadAcceptedWord fills a slot, and AddPhrases counts
 * what starts at slot 1. GetNextWord takes words from the text or from a pending META or ALT text
 * and works through the tags between them, which set the element marks. IsFiltered copies each
 * accepted word into the table's text store behind the one before, so a phrase is one stretch of
 * that store, and its hash is joined from the word hashes. Phrases are settled only by the final
 * Flush.
 */
#include "zerrit/engine/DocumentAnalyzer.h"

#include "zerrit/engine/ByteChunks.h"
#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/TextRules.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zerrit {
namespace {

// The counter is both the index into m_depth and the number of the bit in m_depthElements, so
// TITLE with counter 6 has the bit 64.
struct DepthTag {
    std::string_view name;
    int counter;
};

// The longest tag name that means anything ("SCRIPT", "/TITLE").
constexpr size_t kLongestTagName = 6;

// Tags that open (and, with "/" in front, close) a counted element.
constexpr std::array<DepthTag, 8> kDepthTags = {{
    {"H1", 0}, {"H2", 1}, {"H3", 2}, {"H4", 3}, {"H5", 4}, {"H6", 5}, {"TITLE", 6}, {"A", 7},
}};
// One byte is added for the "/" of the closing tag. ReadTag treats a longer name as unknown, so a
// tag that did not fit would open and never close.
static_assert(std::all_of(kDepthTags.begin(), kDepthTags.end(),
                          [](const DepthTag& tag) { return tag.name.size() + 1 <= kLongestTagName; }));

// The word is a view into the scanned text and may be empty, for instance when the scan starts at
// a "," or a "-".
struct CollectedWord {
    std::string_view word;
    bool phraseEnd = false;
    bool atTag = false; // stopped before a "<" (document text only)
};

// Bytes that end or may end a word: blanks, "<", ",", ".", "-" and "@".
constexpr std::array<bool, 256> MakeWordBreakTable()
{
    std::array<bool, 256> breaks{};
    for (int c = 0; c <= 32; ++c)
        breaks[c] = true;
    for (const char c : std::string_view("<,.-@"))
        breaks[static_cast<unsigned char>(c)] = true;
    return breaks;
}
constexpr std::array<bool, 256> kWordBreak = MakeWordBreakTable();
static_assert(std::none_of(kWordBreak.begin() + 'A', kWordBreak.end(), [](bool isBreak) { return isBreak; }),
              "the word scan skips bytes from \"A\" on without looking them up");

// Moves pos to the next byte of text that ends or may end a word (kWordBreak), or to the end: eight bytes
// at a time over bytes from "A" on, which none of them is.
[[gnu::always_inline]] inline void SkipToWordBreak(std::string_view text, size_t& pos)
{
    for (;;) {
        if (pos + 8 <= text.size()) {
            const std::uint64_t bytes = chunks::Load8(text.data() + pos);
            // Bytes from 0x80 up are not flagged as below "A", so accented letters are skipped as
            // fast as plain ones.
            const std::uint64_t stops = chunks::Below(bytes, 'A');
            if (stops == 0) {
                pos += 8;
                continue;
            }
            // Each flag is the high bit of its byte. In "word, ab" the comma is byte 4 and its
            // flag is bit 39; 39 / 8 gives 4 again.
            pos += static_cast<size_t>(std::countr_zero(stops)) / 8;
        }
        // A byte below "A" need not be a break: a digit fails this lookup and is stepped over. The
        // last bytes of the text, fewer than eight, are also looked up singly, so Load8 does not
        // read past the end.
        if (pos == text.size() || kWordBreak[static_cast<unsigned char>(text[pos])])
            return;
        ++pos;
    }
}

// Collects one word from text at pos: it ends at a blank, at the end, after a "," or "." (consumed, phrase
// end; a "." after an "@" belongs to a document word), or before the byte that follows a "-" (the "-" is
// dropped, so well-known gives two words). Document text also stops before a "<".
[[gnu::always_inline]] inline CollectedWord CollectWord(std::string_view text, size_t& pos, bool documentText)
{
    CollectedWord result;
    const size_t start = pos;
    bool hasAt = false;
    const auto endsAfter = [&](unsigned char c) { // "," or "." that ends the word and a phrase
        return c == ',' || (c == '.' && !(documentText && hasAt));
    };
    const auto endsBefore = [&] { // the end, a blank, or a tag at pos
        if (pos == text.size() || IsBlank(static_cast<unsigned char>(text[pos])))
            return true;
        // Sets atTag as a side effect, which GetNextWord needs to tell a tag from an empty word.
        result.atTag = documentText && text[pos] == '<';
        return result.atTag;
    };
    for (;;) {
        SkipToWordBreak(text, pos);
        // Must come before the byte is read, since pos may stand at the end of the text.
        if (endsBefore())
            break;
        const auto c = static_cast<unsigned char>(text[pos]);
        if (endsAfter(c)) {
            result.word = text.substr(start, pos - start);
            result.phraseEnd = true;
            ++pos;
            return result;
        }
        hasAt = hasAt || c == '@';
        if (c != '-') {
            ++pos;
            continue;
        }
        // Passes a whole run of hyphens, but only the last one is left out of the word: "ab--cd"
        // gives "ab-", and the next word starts at "cd".
        while (++pos < text.size() && text[pos] == '-') {
        }
        if (endsBefore())
            break;
        if (endsAfter(static_cast<unsigned char>(text[pos])))
            continue; // ends the word, the hyphens in it
        result.word = text.substr(start, pos - 1 - start);
        return result;
    }
    result.word = text.substr(start, pos - start);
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

// Positions found in upper hold for attributes too, because the case mapping replaces byte by
// byte. FirstPos counts from 1, with 0 for not found; nameFirst implies that CONTENT was found, so
// content - 1 cannot wrap.
std::string MetaWords(std::string_view attributes, std::string_view upper, bool nameFirst)
{
    if (nameFirst) {
        const size_t content = FirstPos("CONTENT", upper);
        return std::string(attributes.substr(std::min(content - 1 + 7, attributes.size())));
    }
    // Signed on purpose: a position of 0 or 1 gives a negative count and so no words, where an
    // unsigned one would wrap to a huge length.
    const long count = static_cast<long>(LastPos("NAME", upper)) - 2;
    return count > 0 ? std::string(attributes.substr(0, static_cast<size_t>(count))) : std::string();
}

// Takes one run without blanks or "=" after the first ALT, so ALT=car and ALT = car both give car.
// Quotes stay on it until ReadAttributeText trims them.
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

// The mask is built from m_filters, as the parameter has been moved from by then. This needs
// m_filters to be declared before m_excludedElements in the class.
DocumentAnalyzer::DocumentAnalyzer(AnalysisFilters filters)
    : m_filters(std::move(filters)),
      m_excludedElements(static_cast<std::uint16_t>((m_filters.excludeTitle ? kInTitle : 0) |
                                                    (m_filters.excludeMetaDescription ? kFromMetaDescription : 0) |
                                                    (m_filters.excludeMetaKeywords ? kFromMetaKeywords : 0) |
                                                    (m_filters.excludeAltTag ? kFromImageAlt : 0)))
{
}

// Clears the moved-from table so that the member is in a known empty state again. The totals stay
// readable.
KeywordTable DocumentAnalyzer::TakeTable()
{
    KeywordTable table = std::move(m_table);
    m_table.Clear();
    return table;
}

// A word from an attribute carries the mark of its source alone: ALT text inside an H1 is not
// marked as heading text.
std::uint16_t DocumentAnalyzer::AttributeElements() const
{
    if (m_lastTag == TagKind::Image)
        return kFromImageAlt;
    if (m_lastTag == TagKind::Meta) {
        switch (m_metaKind) {
        case MetaKind::Keywords: return kFromMetaKeywords;
        case MetaKind::Description: return kFromMetaDescription;
        case MetaKind::Other: return kFromOtherMeta;
        }
    }
    return m_depthElements;
}

// Pending attribute words come first, so they are used up before the text after their tag and
// before another tag can replace them.
[[gnu::always_inline]] inline bool DocumentAnalyzer::GetNextWord(int slot)
{
    for (;;) {
        if (m_attributePending && ReadAttributeWord(slot))
            return true;
        SkipBlanks(m_document, m_position, m_document.size());
        if (m_position >= m_document.size())
            return false;
        const CollectedWord collected = CollectWord(m_document, m_position, true);
        if (collected.atTag && collected.word.empty()) {
            // A tag ends the phrase of the word before it, so no phrase runs across a tag. Slot 1
            // has no word before it.
            if (slot > 1)
                m_window[slot - 1].phraseEnd = true;
            ReadTag();
            continue;
        }
        // A lone "," or a leading "-" gives an empty word but has moved the position on, so the
        // loop makes progress.
        if (collected.word.empty())
            continue;
        // The last eight-byte load of a word can reach seven bytes past its end; StripToTexts may
        // read the document directly only when those bytes exist.
        const auto wordEnd = static_cast<size_t>(collected.word.data() + collected.word.size() - m_document.data());
        m_window[slot] = Tword{collected.word, m_depthElements, collected.phraseEnd, wordEnd + 7 <= m_document.size()};
        return true;
    }
}

void DocumentAnalyzer::ChangeDepth(std::string_view name)
{
    const bool closing = !name.empty() && name[0] == '/';
    const std::string_view bare = name.substr(closing ? 1 : 0);
    for (const DepthTag& tag : kDepthTags) {
        if (tag.name == bare) {
            std::int32_t& depth = m_depth[tag.counter];
            depth += closing ? -1 : 1;
            const auto bit = static_cast<std::uint16_t>(1u << tag.counter);
            // The bit stays while the depth is above zero, so an element opened twice and closed
            // once still marks its words.
            m_depthElements = static_cast<std::uint16_t>(depth > 0 ? m_depthElements | bit : m_depthElements & ~bit);
        }
    }
}

void DocumentAnalyzer::ReadTag()
{
    ++m_position; // the "<"
    SkipBlanks(m_document, m_position, m_document.size());
    const size_t nameStart = m_position;
    while (m_position < m_document.size() && !IsBlank(static_cast<unsigned char>(m_document[m_position])) &&
           m_document[m_position] != '>')
        ++m_position;
    // Only names of up to kLongestTagName bytes mean anything; a longer one is read as an unknown tag.
    std::array<char, kLongestTagName> upper;
    const size_t length = m_position - nameStart;
    // The view is made first and the loop below writes the bytes under it. A name that is too long
    // gets length 0, which matches no tag.
    const std::string_view name(upper.data(), length <= upper.size() ? length : 0);
    for (size_t i = 0; i < name.size(); ++i)
        upper[i] = static_cast<char>(UpperCase1252(static_cast<unsigned char>(m_document[nameStart + i])));
    // Set before the attributes are read, as ReadAttributeText and later AttributeElements decide
    // by it.
    m_lastTag = name == "IMG" ? TagKind::Image : name == "META" ? TagKind::Meta : TagKind::Other;
    if (!name.empty())
        ChangeDepth(name);
    if (name == "SCRIPT" || name == "STYLE")
        ReadScriptOrStyle(name);
    else
        ReadAttributeText();
}

// Leaves the content uncounted by moving the position behind the closing tag's name. Without a
// closing tag the position ends at the end of the document, and nothing after the opening tag is
// counted.
void DocumentAnalyzer::ReadScriptOrStyle(std::string_view name)
{
    m_position = FindFrom(m_document, '>', m_position);
    if (m_position >= m_document.size())
        return;
    const bool selfClosed = m_position > 0 && m_document[m_position - 1] == '/';
    if (!selfClosed) {
        std::string closing(1, '/');
        closing += name;
        for (;;) {
            m_position = FindFrom(m_document, '<', m_position);
            if (m_position >= m_document.size())
                return;
            const size_t nameStart = ++m_position;
            // Stopping at "<" as well lets the next search start there, so in "a<</script>" the
            // second "<" is still tried as the closing tag.
            while (m_position < m_document.size() && !IsBlank(static_cast<unsigned char>(m_document[m_position])) &&
                   m_document[m_position] != '<' && m_document[m_position] != '>')
                ++m_position;
            if (UpperCase1252(m_document.substr(nameStart, m_position - nameStart)) == closing)
                break;
        }
    }
    m_position = std::min(m_position + 1, m_document.size());
}

// The attributes run to the first ">", even one inside quotes. Those of tags other than IMG and
// META are skipped.
void DocumentAnalyzer::ReadAttributeText()
{
    const size_t end = FindFrom(m_document, '>', m_position);
    const std::string_view attributes = m_document.substr(m_position, end - m_position);
    m_position = std::min(end + 1, m_document.size());
    if (m_lastTag == TagKind::Other)
        return;

    std::string words;
    const std::string upper = UpperCase1252(attributes);
    if (m_lastTag == TagKind::Meta) {
        const size_t namePos = FirstPos("NAME", upper);
        const size_t contentPos = FirstPos("CONTENT", upper);
        const bool nameFirst = namePos > 0 && namePos < contentPos;
        // Looks for the key on the NAME side of CONTENT, so that the content text does not choose
        // the kind: with name="description" content="keywords" the word KEYWORDS lies behind
        // CONTENT, and the kind is Description.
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
        // Asked second, so Description wins where both keys match.
        if (before("DESCRIPTION"))
            m_metaKind = MetaKind::Description;
        words = MetaWords(attributes, upper, nameFirst);
    } else {
        words = AltWord(attributes, upper);
    }
    words = TrimQuotes(words);
    if (!words.empty()) {
        // Replacing the old text leaves the earlier slots intact, because IsFiltered has already
        // copied their words into the table's store.
        m_attributeText = std::move(words);
        m_attributePosition = 1;
        m_attributePending = true;
    }
}

// m_attributePosition counts from 1. With "ab cd" (length 5) it goes from 1 to 3 after "ab", to 4
// past the blank and to 6 after "cd", which ends the text on the next call. A text is made pending
// only when it is not empty, so length - 1 cannot wrap.
bool DocumentAnalyzer::ReadAttributeWord(int slot)
{
    const size_t length = m_attributeText.size();
    for (;;) {
        size_t pos = m_attributePosition - 1;
        SkipBlanks(m_attributeText, pos, length - 1);
        m_attributePosition = pos + 1;
        // A single byte left over is dropped here; IsFiltered would refuse so short a word anyway.
        if (m_attributePosition >= length) {
            m_attributePending = false;
            return false;
        }
        const CollectedWord collected = CollectWord(m_attributeText, pos, false);
        m_attributePosition = pos + 1;
        if (!collected.word.empty()) {
            m_window[slot] = Tword{collected.word, AttributeElements(), collected.phraseEnd};
            return true;
        }
        if (m_attributePosition >= length) {
            m_attributePending = false;
            return false;
        }
    }
}

// Starts a new block when the next word does not fit. The old bytes are still read through from
// after StartBlock, so that call must leave earlier blocks in place.
void DocumentAnalyzer::MakeRoom(int slot, size_t size)
{
    TextStore& texts = m_table.Texts();
    // The words of the slots before go along, so that they stay one text with the word to come.
    const char* from = slot > 1 ? m_window[1].word.data() : nullptr;
    // Counts up to the end of the store, so the blank behind the last word is carried too and the
    // next word follows it directly.
    const size_t carried = slot > 1 ? static_cast<size_t>(texts.End() - from) : 0;
    texts.StartBlock(carried + size);
    if (carried == 0)
        return;
    std::memcpy(texts.End(), from, carried);
    // Each view keeps its distance from the first word, now measured from the new block.
    for (int k = 1; k < slot; ++k)
        m_window[k].word = std::string_view(texts.End() + (m_window[k].word.data() - from), m_window[k].word.size());
    texts.Keep(carried);
}

// Writes the word behind the end of the store without keeping it. If IsFiltered then refuses the
// word, the next one simply overwrites it.
[[gnu::always_inline]] inline DocumentAnalyzer::StrippedWord DocumentAnalyzer::StripToTexts(int slot)
{
    const std::string_view word = m_window[slot].word;
    // The extra byte is for the blank that IsFiltered puts behind the word.
    if (const size_t size = std::min(word.size(), kMaxKeywordLength) + 1; m_table.Texts().Room() < size)
        MakeRoom(slot, size);
    char* const to = m_table.Texts().End();
    std::string_view stripped;
    if (word.size() <= kMaxKeywordLength) {
        // Copied and hashed eight bytes at a time, read from the document where it may be read ahead (and
        // so not from the copy just stored); most words are letters only and lose nothing.
        const bool readAhead = m_window[slot].readAhead;
        const char* const from = readAhead ? word.data() : to;
        if (!readAhead)
            std::memcpy(to, word.data(), word.size());
        std::uint64_t hash = KeywordTable::kWordHashStart;
        std::uint64_t notLetters = 0;
        for (size_t i = 0; i < word.size(); i += 8) {
            const size_t size = std::min<size_t>(word.size() - i, 8);
            // Bytes behind the word are zeroed, so the hash does not depend on what follows it. A
            // word of 11 bytes takes a full chunk and one of 3 bytes.
            const std::uint64_t bytes = chunks::Load8(from + i) & chunks::FirstBytes(size);
            if (readAhead)
                chunks::Store8(to + i, bytes); // within the room and the store's slack
            const std::uint64_t upper = KeywordTable::UpperCaseChunk(bytes);
            hash = KeywordTable::WordHashStep(hash, upper);
            // The mask is needed because the zeroed bytes are not capitals and would send every
            // short chunk to StripPunctuation.
            notLetters |= chunks::NotCapitals(upper) & chunks::FirstBytes(size);
        }
        // Stripping only removes bytes: a word of the same size is the word.
        const size_t kept = notLetters == 0 ? word.size() : StripPunctuation(to, word.size());
        if (kept == word.size())
            return StrippedWord{std::string_view(to, word.size()), hash};
        stripped = std::string_view(to, kept);
    } else {
        // A long word is stripped at full length, since the ignore list is compared with the whole
        // word; only its first kMaxKeywordLength bytes go to the store.
        m_longWord.assign(word);
        StripPunctuation(m_longWord);
        std::memcpy(to, m_longWord.data(), std::min(m_longWord.size(), kMaxKeywordLength));
        stripped = m_longWord;
    }
    // Stripping changed or cut the bytes, so the hash is taken afresh over exactly those that
    // IsFiltered keeps.
    return StrippedWord{stripped, KeywordTable::WordHash(std::string_view(to, std::min(stripped.size(), kMaxKeywordLength)))};
}

[[gnu::always_inline]] inline bool DocumentAnalyzer::IsFiltered(int slot)
{
    Tword& tword = m_window[slot];
    // Length and stop list are tested on the word as read, before the cost of copying and
    // stripping it.
    if (tword.word.size() <= 2 || (MayBeStopListEntry(tword.word) && IsStopListEntry(tword.word)))
        return true;
    const StrippedWord stripped = StripToTexts(slot);
    if (!m_filters.ignoredUpper.empty() && m_filters.ignoredUpper.count(UpperCase1252(stripped.word)) != 0)
        return true;
    if (stripped.word.empty())
        return true;
    TextStore& texts = m_table.Texts();
    // From here the slot points into the store and no longer into the document or the attribute
    // text.
    tword.word = std::string_view(texts.End(), std::min(stripped.word.size(), kMaxKeywordLength));
    tword.hash = stripped.hash;
    // The blank joins this word to the next: "Red" and "cars" are stored as "Red cars ", and their
    // phrase is the first 8 bytes.
    texts.End()[tword.word.size()] = ' ';
    texts.Keep(tword.word.size() + 1);
    return false;
}

[[gnu::always_inline]] inline void DocumentAnalyzer::AddEntry(std::string_view text, std::uint32_t hash,
                                                             std::uint16_t elements, bool phrase, bool extendsLast)
{
    // Excluded text is left out of the totals as well as the table.
    if (elements & m_excludedElements)
        return;
    (phrase ? m_totals.phrasesCounted : m_totals.wordsCounted) += 1;
    // A one-byte text, such as a word that stripping shortened, counts in the totals but gets no
    // entry.
    if (text.size() < 2)
        return;
    // Words are few and met again and again: their entries are near at hand, counted at once. Phrases are
    // mostly met once: they are sorted out at the end.
    if (phrase)
        m_table.AddLater(text, hash, elements, m_totals.wordsCounted, extendsLast);
    else if (!m_table.CountIfMade(text, hash, elements, m_totals.wordsCounted) &&
             m_table.AddKept(text, hash, elements, m_totals.wordsCounted))
        ++m_totals.distinctWords;
}

// Counts the phrases of shortest to longest words that start at slot 1; the slots up to longest
// must be filled.
[[gnu::always_inline]] inline void DocumentAnalyzer::AddPhrases(int shortest, int longest)
{
    // The words of slots 1 to k are one text; the phrase is its first kMaxKeywordLength bytes.
    const char* const start = m_window[1].word.data();
    std::uint64_t hash = m_window[1].hash;
    std::uint16_t elements = m_window[1].elements;
    for (int k = 1; k <= longest; ++k) {
        if (k > 1) {
            // The word before ended its phrase, so no longer phrase exists either: "new cars,
            // fast" gives "new" and "new cars" and stops.
            if (m_window[k - 1].phraseEnd)
                return;
            // Joined for lengths below shortest too, because the hash and marks of k words build
            // on those of k - 1.
            hash = KeywordTable::JoinHash(hash, m_window[k].hash);
            // A phrase keeps only the marks that all its words share.
            elements &= m_window[k].elements;
        }
        if (k < shortest)
            continue;
        const size_t size = static_cast<size_t>(m_window[k].word.data() + m_window[k].word.size() - start);
        if (size <= kMaxKeywordLength) {
            // A phrase of three or four words follows the one a word shorter, unless that one went uncounted
            // or a text of the longest size may be cut from a longer phrase.
            const bool extendsLast = k > 2 && size < kMaxKeywordLength && m_excludedElements == 0;
            AddEntry(std::string_view(start, size), KeywordTable::FinishHash(hash), elements, k > 1, extendsLast);
        } else {
            // The running hash covers whole words and does not fit the cut text, so it is hashed
            // anew. A cut without a blank counts as a word.
            const std::string_view cut(start, kMaxKeywordLength);
            AddEntry(cut, KeywordTable::CaseBlindHash(cut), elements, cut.find(' ') != std::string_view::npos, false);
        }
    }
}

[[gnu::always_inline]] inline void DocumentAnalyzer::ShiftWindow()
{
    // Slot by slot: a loop here becomes a call to move the slots as one block.
    m_window[1] = m_window[2];
    m_window[2] = m_window[3];
    m_window[3] = m_window[4];
    // The other fields of slot 4 can stay, as GetNextWord replaces the whole slot.
    m_window[4].word = {};
    m_window[4].elements = 0;
}

void DocumentAnalyzer::ClearSlot(int slot) { m_window[slot] = Tword{}; }

// A refused word is replaced in the same slot, so a phrase joins the accepted words on either side
// of it.
[[gnu::always_inline]] inline bool DocumentAnalyzer::ReadAcceptedWord(int slot)
{
    if (!GetNextWord(slot))
        return false;
    while (IsFiltered(slot)) {
        ClearSlot(slot);
        if (!GetNextWord(slot))
            return false;
    }
    return true;
}

void DocumentAnalyzer::ProcessDocument(std::string_view document)
{
    // The text ends at the first zero byte, or runs to its full size if there is none. This is a
    // view, so the document must outlive the call.
    m_document = document.substr(0, document.find('\0'));
    m_position = 0;
    m_depth.fill(0);
    m_depthElements = 0;
    m_window.fill(Tword{});
    m_attributeText.clear();
    m_attributePending = false;
    m_lastTag = TagKind::Other;
    m_metaKind = MetaKind::Other;
    m_table.Clear();
    m_totals = AnalysisTotals{};

    int filled = 0;
    // While the window fills, each new word completes one longer phrase from slot 1. After four
    // words, all that start at the first word are counted.
    for (int slot = 1; slot <= 4; ++slot) {
        if (ReadAcceptedWord(slot)) {
            ++filled;
            AddPhrases(slot, slot);
        }
    }
    ShiftWindow();
    // Each new word in slot 4 completes the phrases of one to four words that start at slot 1, so
    // a start is counted once and then shifted out.
    while (ReadAcceptedWord(4)) {
        AddPhrases(1, 4);
        ShiftWindow();
    }
    // The last words still have to start their own, shorter phrases: with four filled slots the
    // lengths go up to 3, 2 and 1. A single word was fully counted above.
    for (int j = 1; j < filled; ++j) {
        AddPhrases(1, filled - j);
        ShiftWindow();
    }
    // AddPhrases only queued the phrases, so their distinct number is known here, and the table
    // must not be taken before.
    m_totals.distinctPhrases = m_table.Flush();
}

} // namespace zerrit
