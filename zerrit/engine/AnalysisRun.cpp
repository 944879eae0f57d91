#include "zerrit/engine/AnalysisRun.h"

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/HttpClient.h"
#include "zerrit/engine/LocalFile.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/WebAddress.h"

namespace zerrit {
namespace {

std::string FetchPage(const std::string& address, const ProxySettings& proxy)
{
    HttpClient http;
    if (proxy.use) {
        http.proxyParams.proxyServer = proxy.address;
        http.proxyParams.proxyPort = IntegerOrThrow(proxy.port);
        http.proxyParams.proxyUsername = proxy.user;
        http.proxyParams.proxyPassword = proxy.password;
        http.proxyParams.basicAuthentication = true;
    }
    std::string page = http.Get(NormaliseWebAddress(address));
    page.resize(std::string_view(page).find('\0') == std::string_view::npos ? page.size() : page.find('\0'));
    return page;
}

AnalysisOutcome Count(std::string_view document, const Options& options)
{
    DocumentAnalyzer analyzer(FiltersFrom(options));
    analyzer.ProcessDocument(document);
    const RowFilter filter{options.minimumDensity, options.maximumDensity, static_cast<Display>(options.display)};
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
    for (const IgnoreItem& item : options.ignoreList)
        if (item.ticked)
            filters.ignoredUpper.insert(UpperCase1252(item.text));
    return filters;
}

std::optional<AnalysisOutcome> Analyse(const std::string& address, const Options& options)
{
    if (IsWebAddress(address))
        return Count(FetchPage(address, options.proxy), options);
    LocalFile file;
    if (!file.OpenLocalFile(address))
        return std::nullopt;
    AnalysisOutcome outcome = Count(file.Document(), options);
    file.CloseLocalFile();
    return outcome;
}

} // namespace zerrit
