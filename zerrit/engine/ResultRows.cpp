/*
 * Turns table entries into result rows in two stages: selection computes the figures and keeps a
 * pointer to each entry, and formatting later makes texts from them. The table must therefore stay
 * alive, with its entries in place, until formatting is done. Element bits become a compact set of
 * letters before they become text, and a figure can be turned into an integer that compares as its
 * two-decimal text reads.
 */
#include "zerrit/engine/ResultRows.h"

#include "zerrit/engine/NumberText.h"

#include <array>
#include <cmath>

namespace zerrit {
namespace {

struct TagLetter {
    std::uint16_t bits;
    const char* text;
};

// The index is both the bit number in a letter set and the place in the text, so reordering
// changes both; a seventh entry would need kTagLetterSets doubled.
constexpr std::array<TagLetter, 6> kTagLetters = {{
    {kAnyHeading, "H "}, {kInTitle, "T "}, {kInLink, "L "},
    {kFromMetaKeywords, "K "}, {kFromMetaDescription, "D "}, {kFromImageAlt, "A "},
}};

} // namespace

RowFigures FiguresOf(const KeywordEntry& entry, const AnalysisTotals& totals)
{
    return RowFigures{&entry, Density(entry, totals), Prominence(entry, totals)};
}

double Prominence(const KeywordEntry& entry, const AnalysisTotals& totals)
{
    if (totals.wordsCounted == 0)
        return 0;
    const double words = totals.wordsCounted;
    // The 1 comes off the sum once, not per occurrence: a sum of 4 over 2 occurrences gives 1.5
    // and, among 10 words, a prominence of 85.
    const double meanOffset = (static_cast<double>(entry.positionSum) - 1.0) / entry.count;
    return (words - meanOffset) * 100.0 / words;
}

unsigned TagLetters(std::uint16_t elements)
{
    unsigned letters = 0;
    for (size_t i = 0; i < kTagLetters.size(); ++i)
        if (elements & kTagLetters[i].bits)
            letters |= 1u << i;
    return letters;
}

// A set of 6 has bits 1 and 2 and gives "T L ".
std::string TagsTextOf(unsigned letters)
{
    std::string text;
    for (size_t i = 0; i < kTagLetters.size(); ++i)
        if (letters & (1u << i))
            text += kTagLetters[i].text;
    return text;
}

std::string TagsText(std::uint16_t elements) { return TagsTextOf(TagLetters(elements)); }

std::vector<RowFigures> SelectRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter)
{
    std::vector<RowFigures> rows;
    // Room for the whole table, the most the filter can let through, so adding rows never
    // reallocates.
    rows.reserve(table.Size());
    table.Walk([&](const KeywordEntry& entry) {
        const double density = Density(entry, totals);
        if (Selected(entry, density, filter))
            rows.push_back(RowFigures{&entry, density, Prominence(entry, totals)});
    });
    return rows;
}

ResultRow FormatRow(const RowFigures& figures)
{
    const KeywordEntry& entry = *figures.entry;
    return ResultRow{std::string(entry.text), std::to_string(entry.count), FormatFixed2(figures.density),
                     FormatFixed2(figures.prominence), TagsText(entry.elements)};
}

std::vector<ResultRow> BuildRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter)
{
    std::vector<ResultRow> rows;
    for (const RowFigures& figures : SelectRows(table, totals, filter))
        rows.push_back(FormatRow(figures));
    return rows;
}

std::int64_t ShownHundredths(double value)
{
    // value * 100 is off by at most half a unit in its last place, so away from a half it rounds as the
    // exact value does; near a half the text decides.
    const double scaled = value * 100;
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(std::fabs(scaled - nearest) - 0.5) > 1e-6 && std::fabs(scaled) < 1e9)
        return static_cast<std::int64_t>(nearest);
    // 2.675 is stored slightly below its decimal value, yet times 100 it comes out as 267.5 and
    // would round to 268; its text is "2.67", so the result is 267.
    const std::string text = FormatFixed2(value);
    const size_t point = text.find('.');
    const bool negative = text[0] == '-';
    std::int64_t whole = 0;
    for (size_t i = negative ? 1 : 0; i < point; ++i)
        whole = whole * 10 + (text[i] - '0');
    // The text of a finite value has two digits after the point: "12.34" gives 12 * 100 + 3 * 10 +
    // 4 = 1234.
    const std::int64_t result = whole * 100 + (text[point + 1] - '0') * 10 + (text[point + 2] - '0');
    return negative ? -result : result;
}

std::string TotalsLine(const AnalysisTotals& totals)
{
    return "Total words/phrases found: " + std::to_string(totals.wordsCounted) + "/" +
           std::to_string(totals.phrasesCounted) + "   unique words/phrases found: " +
           std::to_string(totals.distinctWords) + "/" + std::to_string(totals.distinctPhrases);
}

} // namespace zerrit
