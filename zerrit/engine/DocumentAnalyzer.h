// The document analysis: an HTML text (1252 bytes) read as a stream of words, without a tree, into the
// keyword table. Tags are recognised on the fly; heading, title and link nesting is followed by depth
// counters; SCRIPT and STYLE are skipped; IMG ALT texts and META contents are read as extra words.
#pragma once

#include "zerrit/engine/KeywordTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zerrit {

// What the options leave out of the count.
struct AnalysisFilters {
    bool excludeTitle = false;
    bool excludeMetaDescription = false;
    bool excludeMetaKeywords = false;
    bool excludeAltTag = false;
    std::unordered_set<std::string> ignoredUpper; // ticked ignore items, 1252 upper case
};

struct AnalysisTotals {
    std::uint32_t wordsCounted = 0;
    std::uint32_t distinctWords = 0;
    std::uint32_t phrasesCounted = 0;
    std::uint32_t distinctPhrases = 0;
};

// A word of the window. An accepted word lies in the table's texts, a blank after it, right after the word
// of the slot before it, so that the words of a phrase are one text; a word just read lies where it was
// read.
struct Tword {
    std::string_view word;  // accepted: at most kMaxKeywordLength bytes (the rest cannot be part of an entry)
    std::uint16_t elements = 0;
    bool phraseEnd = false; // no phrase continues past this word
    bool readAhead = false; // just read: the 7 bytes after it may be read too
    std::uint64_t hash = 0; // accepted: KeywordTable::WordHash(word)
};

class DocumentAnalyzer {
public:
    explicit DocumentAnalyzer(AnalysisFilters filters);

    // Counts every word and every phrase of 2 to 4 consecutive accepted words of `document` (read up to
    // its first NUL byte) into Table() and Totals(), both emptied first.
    void ProcessDocument(std::string_view document);

    const KeywordTable& Table() const { return m_table; }
    const AnalysisTotals& Totals() const { return m_totals; }
    // Moves the table out; Table() is empty afterwards.
    KeywordTable TakeTable();

private:
    enum class MetaKind { Other, Keywords, Description };

    enum class TagKind { Other, Image, Meta };

    bool GetNextWord(int slot);
    void ReadTag();
    void ReadScriptOrStyle(std::string_view name);
    void ReadAttributeText();
    bool ReadAttributeWord(int slot);
    // Accepts the word just read into the slot by moving it, stripped, after the slot before it.
    bool IsFiltered(int slot);
    // The word of the slot stripped, its first kMaxKeywordLength bytes written (not kept) where it goes,
    // and their KeywordTable::WordHash.
    struct StrippedWord {
        std::string_view word;
        std::uint64_t hash;
    };
    StrippedWord StripToTexts(int slot);
    // Room for `size` bytes after the slot before `slot`, in a new block of texts.
    void MakeRoom(int slot, size_t size);
    // Counts the phrases of shortest to longest words that start at slot 1, shortest first.
    void AddPhrases(int shortest, int longest);
    // hash: KeywordTable::CaseBlindHash(text); text lies in the table's texts. extendsLast: as
    // KeywordTable::AddLater's, for a phrase.
    void AddEntry(std::string_view text, std::uint32_t hash, std::uint16_t elements, bool phrase, bool extendsLast);
    void ShiftWindow();
    void ClearSlot(int slot);
    bool ReadAcceptedWord(int slot);
    std::uint16_t AttributeElements() const;
    void ChangeDepth(std::string_view name);

    AnalysisFilters m_filters;
    std::uint16_t m_excludedElements; // an occurrence with any of these bits is not counted
    KeywordTable m_table;
    AnalysisTotals m_totals;

    std::string_view m_document;
    size_t m_position = 0;
    std::array<std::int32_t, 13> m_depth{};
    std::uint16_t m_depthElements = 0; // bit j for every counter j above 0
    std::array<Tword, 5> m_window;     // slots 1 to 4; slot 1 is the oldest
    std::string m_longWord;            // a word over kMaxKeywordLength bytes while it is stripped

    std::string m_attributeText;
    size_t m_attributePosition = 1; // 1-based
    bool m_attributePending = false;
    TagKind m_lastTag = TagKind::Other;
    MetaKind m_metaKind = MetaKind::Other;
};

} // namespace zerrit
