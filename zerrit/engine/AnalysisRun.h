// One analysis run without its window: fetch or open the document, count it, select the result rows.
#pragma once

#include "zerrit/engine/DocumentAnalyzer.h"
#include "zerrit/engine/ResultRows.h"
#include "zerrit/engine/Settings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zerrit {

struct AnalysisOutcome {
    std::unique_ptr<const KeywordTable> table;
    AnalysisTotals totals;
    RowFilter filter; // the rows the options list: SelectRows(*table, totals, filter)
};

// The exclusions and the ticked ignore items of the options.
AnalysisFilters FiltersFrom(const Options& options);

// A web address (IsWebAddress) is fetched over HTTP, through the proxy when the options say so; any other
// address is opened as a local file (a Windows or Linux path in UTF-8). The document is counted in 1252 as
// DocumentIn1252 decodes it (by the reply's Content-Type, its byte-order mark or its META tags). Returns nullopt for a local file that cannot be opened;
// throws HttpError for a failed fetch and ConversionError for a proxy port that is not a whole number.
std::optional<AnalysisOutcome> Analyse(const std::string& address, const Options& options);

} // namespace zerrit
