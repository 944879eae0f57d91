#include "zerrit/engine/ResultRows.h"

#include "zerrit/engine/NumberText.h"

#include <array>

namespace zerrit {
namespace {

struct TagLetter {
    std::uint16_t bits;
    const char* text;
};

constexpr std::array<TagLetter, 6> kTagLetters = {{
    {kAnyHeading, "H "}, {kInTitle, "T "}, {kInLink, "L "},
    {kFromMetaKeywords, "K "}, {kFromMetaDescription, "D "}, {kFromImageAlt, "A "},
}};

bool Admitted(const KeywordEntry& entry, Display display)
{
    const bool phrase = entry.text.find(' ') != std::string_view::npos;
    switch (display) {
    case Display::WordsOnly: return !phrase;
    case Display::PhrasesOnly: return phrase;
    case Display::All: break;
    }
    return true;
}

} // namespace

double Density(const KeywordEntry& entry, const AnalysisTotals& totals)
{
    const double factor = totals.wordsCounted == 0 ? 1.0 : 100.0 / totals.wordsCounted;
    return entry.count * factor;
}

double Prominence(const KeywordEntry& entry, const AnalysisTotals& totals)
{
    if (totals.wordsCounted == 0)
        return 0;
    const double words = totals.wordsCounted;
    const double meanOffset = (static_cast<double>(entry.positionSum) - 1.0) / entry.count;
    return (words - meanOffset) * 100.0 / words;
}

std::string TagsText(std::uint16_t elements)
{
    std::string text;
    for (const TagLetter& letter : kTagLetters)
        if (elements & letter.bits)
            text += letter.text;
    return text;
}

std::vector<ResultRow> BuildRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter)
{
    std::vector<ResultRow> rows;
    table.Walk([&](const KeywordEntry& entry) {
        const double density = Density(entry, totals);
        if (density < filter.minimumDensity || density > filter.maximumDensity || !Admitted(entry, filter.display))
            return;
        rows.push_back(ResultRow{std::string(entry.text), std::to_string(entry.count), FormatFixed2(density),
                                 FormatFixed2(Prominence(entry, totals)), TagsText(entry.elements)});
    });
    return rows;
}

std::string TotalsLine(const AnalysisTotals& totals)
{
    return "Total words/phrases found: " + std::to_string(totals.wordsCounted) + "/" +
           std::to_string(totals.phrasesCounted) + "   unique words/phrases found: " +
           std::to_string(totals.distinctWords) + "/" + std::to_string(totals.distinctPhrases);
}

} // namespace zerrit
