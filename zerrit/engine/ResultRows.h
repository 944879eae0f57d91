// The result list of one analysis: the table entries that pass the density range and display filter, in
// table order, first as figures and then, for the rows that are shown, as texts.
#pragma once

#include "zerrit/engine/DocumentAnalyzer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zerrit {

enum class Display { All = 0, WordsOnly = 1, PhrasesOnly = 2 };

struct RowFilter {
    double minimumDensity = 0;  // percent
    double maximumDensity = 1;  // percent
    Display display = Display::All;
};

// Figures of one row. entry points into the table the row was selected from and lives as long as it.
struct RowFigures {
    const KeywordEntry* entry = nullptr;
    double density = 0;
    double prominence = 0;
};

// Texts of one row (1252 bytes): keyword, count, density, prominence, tags.
struct ResultRow {
    std::string keyword;
    std::string count;
    std::string density;
    std::string prominence;
    std::string tags;
};

// density = count * 100 / words counted (count itself when no word was counted).
inline double Density(const KeywordEntry& entry, const AnalysisTotals& totals)
{
    const double factor = totals.wordsCounted == 0 ? 1.0 : 100.0 / totals.wordsCounted;
    return entry.count * factor;
}

// 100 for the first counted word, 100 / T for the last; 0 when no word was counted.
double Prominence(const KeywordEntry& entry, const AnalysisTotals& totals);

// The figures of an entry's row.
RowFigures FiguresOf(const KeywordEntry& entry, const AnalysisTotals& totals);

// Whether the filter selects an entry of this density.
inline bool Selected(const KeywordEntry& entry, double density, const RowFilter& filter)
{
    if (density < filter.minimumDensity || density > filter.maximumDensity)
        return false;
    if (filter.display == Display::All)
        return true;
    const bool phrase = std::string_view(entry.text).find(' ') != std::string_view::npos;
    return filter.display == Display::PhrasesOnly ? phrase : !phrase;
}

// "H " (any heading), "T ", "L ", "K ", "D ", "A " for the element bits in that order.
std::string TagsText(std::uint16_t elements);

// The letters of TagsText(elements), bit i for the i-th of those six (0 to kTagLetterSets - 1), and the text
// of such a set: TagsText(e) == TagsTextOf(TagLetters(e)).
constexpr unsigned kTagLetterSets = 64;
unsigned TagLetters(std::uint16_t elements);
std::string TagsTextOf(unsigned letters);

// The rows that pass the filter, in table order, as figures.
std::vector<RowFigures> SelectRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter);

// Calls visit(const KeywordEntry&, double density, std::uint64_t place) for every row that SelectRows
// selects, reading the table front to back; in table order the rows go by ascending place.
template <class Visit>
void ScanRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter, Visit&& visit)
{
    table.Scan([&](const KeywordEntry& entry, std::uint64_t place) {
        const double density = Density(entry, totals);
        if (Selected(entry, density, filter))
            visit(entry, density, place);
    });
}

// The texts of one row; density and prominence with two decimals.
ResultRow FormatRow(const RowFigures& figures);

// SelectRows, every row formatted.
std::vector<ResultRow> BuildRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter);

// The value that a figure's two-decimal text reads back as, in hundredths: equal texts give equal values
// and the order of the values is the order of the numbers the texts show.
std::int64_t ShownHundredths(double value);

// "Total words/phrases found: w/p   unique words/phrases found: dw/dp"
std::string TotalsLine(const AnalysisTotals& totals);

} // namespace zerrit
