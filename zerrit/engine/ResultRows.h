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
double Density(const KeywordEntry& entry, const AnalysisTotals& totals);

// 100 for the first counted word, 100 / T for the last; 0 when no word was counted.
double Prominence(const KeywordEntry& entry, const AnalysisTotals& totals);

// "H " (any heading), "T ", "L ", "K ", "D ", "A " for the element bits in that order.
std::string TagsText(std::uint16_t elements);

// The rows that pass the filter, in table order, as figures.
std::vector<RowFigures> SelectRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter);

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
