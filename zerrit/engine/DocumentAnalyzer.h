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

// A word of the window.
struct Tword {
    std::string word;
    std::uint16_t elements = 0;
    bool phraseEnd = false; // no phrase continues past this word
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

    bool GetNextWord(int slot);
    void ReadTag();
    void ReadScriptOrStyle(const std::string& name);
    void ReadAttributeText(const std::string& name);
    bool ReadAttributeWord(int slot);
    bool IsFiltered(std::string& word);
    // Counts the phrases of shortest to longest words that start at slot 1, shortest first.
    void AddPhrases(int shortest, int longest);
    // hash: KeywordTable::CaseBlindHash(text).
    void AddEntry(std::string_view text, std::uint32_t hash, std::uint16_t elements);
    void ShiftWindow();
    void ClearSlot(int slot);
    bool ReadAcceptedWord(int slot);
    std::uint16_t ElementsFromDepths() const;
    std::uint16_t AttributeElements() const;
    void ChangeDepth(const std::string& name);

    AnalysisFilters m_filters;
    KeywordTable m_table;
    AnalysisTotals m_totals;

    std::string_view m_document;
    size_t m_position = 0;
    std::array<std::int32_t, 13> m_depth{};
    std::array<Tword, 5> m_window; // slots 1 to 4; slot 1 is the oldest

    std::string m_attributeText;
    size_t m_attributePosition = 1; // 1-based
    bool m_attributePending = false;
    std::string m_lastTag;          // upper case
    MetaKind m_metaKind = MetaKind::Other;
};

} // namespace zerrit
