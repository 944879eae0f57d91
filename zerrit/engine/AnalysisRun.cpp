/*
 * Turns an address and the options into counted keywords. Analyse gets the bytes from a web page
 * or a local file, has them decoded to 1252 and hands the text to Count, which runs one
 * DocumentAnalyzer and packs its table, its totals and the row limits into the outcome. Both
 * branches share Count, so they differ only in where the bytes and the content type come from.
 */
#include "zerrit/engine/AnalysisRun.h"

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/DocumentText.h"
#include "zerrit/engine/HttpClient.h"
#include "zerrit/engine/LocalFile.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/WebAddress.h"

namespace zerrit {
namespace {

HttpReply FetchPage(const std::string& address, const ProxySettings& proxy)
{
    HttpClient http;
    if (proxy.use) {
        http.proxyParams.proxyServer = proxy.address;
        http.proxyParams.proxyPort = IntegerOrThrow(proxy.port);
        http.proxyParams.proxyUsername = proxy.user;
        http.proxyParams.proxyPassword = proxy.password;
        http.proxyParams.basicAuthentication = true;
    }
    return http.Get(NormaliseWebAddress(address));
}

AnalysisOutcome Count(std::string_view document, const Options& options)
{
    DocumentAnalyzer analyzer(FiltersFrom(options));
    analyzer.ProcessDocument(document);
    const RowFilter filter{options.minimumDensity, options.maximumDensity, static_cast<Display>(options.display)};
    // Braced initialisers run left to right: the table is taken first, and TakeTable leaves the
    // totals as they were.
    return AnalysisOutcome{std::make_unique<const KeywordTable>(analyzer.TakeTable()), analyzer.Totals(), filter};
}

} // namespace

AnalysisFilters FiltersFrom(const Options& options)
{
    AnalysisFilters filters;
    filters.excludeTitle = options.excludeTitle;
    filters.excludeMetaDescription = options.excludeMetaDescription;
    filters.excludeMetaKeywords = options.excludeMetaKeywords;
    filters.excludeAltTag = options.excludeAltTag;
    // Upper case because IsFiltered looks up the upper case of each stripped word in this set.
    for (const IgnoreItem& item : options.ignoreList)
        if (item.ticked)
            filters.ignoredUpper.insert(UpperCase1252(item.text));
    return filters;
}

std::optional<AnalysisOutcome> Analyse(const std::string& address, const Options& options)
{
    if (IsWebAddress(address)) {
        const HttpReply page = FetchPage(address, options.proxy);
        // The decoded document is a temporary that lives until Count returns, which covers the
        // whole scan of its text.
        return Count(DocumentIn1252(page.body, page.contentType).Text(), options);
    }
    LocalFile file;
    if (!file.OpenLocalFile(address))
        return std::nullopt;
    AnalysisOutcome outcome = Count(DocumentIn1252(file.Bytes(), "").Text(), options);
    file.CloseLocalFile();
    return outcome;
}

} // namespace zerrit
