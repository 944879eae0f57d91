// The result list of one analysis: the table entries that pass the density range and display filter,
// with their figures as texts, in table order.
#pragma once

#include "zerrit/engine/DocumentAnalyzer.h"

#include <string>
#include <vector>

namespace zerrit {

enum class Display { All = 0, WordsOnly = 1, PhrasesOnly = 2 };

struct RowFilter {
    double minimumDensity = 0;  // percent
    double maximumDensity = 1;  // percent
    Display display = Display::All;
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

std::vector<ResultRow> BuildRows(const KeywordTable& table, const AnalysisTotals& totals, const RowFilter& filter);

// "Total words/phrases found: w/p   unique words/phrases found: dw/dp"
std::string TotalsLine(const AnalysisTotals& totals);

} // namespace zerrit
