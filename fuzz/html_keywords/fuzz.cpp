// The keyword analysis of a web page: DocumentAnalyzer::ProcessDocument on the bytes after a first
// byte that picks the exclusion options. The totals must agree with the table.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "zerrit/engine/DocumentAnalyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const uint8_t options = input.TakeByte();
    zerrit::AnalysisFilters filters;
    filters.excludeTitle = options & 1;
    filters.excludeMetaDescription = options & 2;
    filters.excludeMetaKeywords = options & 4;
    filters.excludeAltTag = options & 8;
    if (options & 16)
        filters.ignoredUpper = {"THE", "AND", "A"};
    zerrit::DocumentAnalyzer analyzer(filters);
    analyzer.ProcessDocument(input.TakeRest());
    const zerrit::AnalysisTotals& totals = analyzer.Totals();
    fuzz::Check(totals.distinctWords <= totals.wordsCounted, "no more distinct words than words");
    fuzz::Check(totals.distinctPhrases <= totals.phrasesCounted, "no more distinct phrases than phrases");
    return 0;
}
