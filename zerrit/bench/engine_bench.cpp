// The analysis of one large page.
//   zerrit_bench [--write-page=FILE] [--page=FILE] [--dump=FILE] [benchmark flags]
// Without --page a 16 MB page is generated (and written to FILE with --write-page, so that other tools can
// read the same bytes). --dump writes the analysis of the page (totals, then every entry in table order with
// its count, elements and position sum), so that two builds' results can be compared byte for byte.
#include "zerrit/engine/DocumentAnalyzer.h"
#include "zerrit/engine/ResultRows.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::string g_page;

std::string MakeWord(std::mt19937& random)
{
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::string word;
    const int length = 3 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i)
        word += letters[random() % letters.size()];
    return word;
}

// Paragraphs of words drawn from a skewed vocabulary, with headings, links, images and punctuation.
std::string GeneratePage(size_t bytes)
{
    std::mt19937 random(7);
    std::vector<std::string> vocabulary(20000);
    for (std::string& word : vocabulary)
        word = MakeWord(random);
    std::geometric_distribution<size_t> pick(0.002);
    const auto word = [&] { return vocabulary[pick(random) % vocabulary.size()]; };

    std::string page = "<html><head><title>Generated page</title>"
                       "<meta name=\"keywords\" content=\"generated, page, words\"></head><body>\n";
    while (page.size() < bytes) {
        page += "<h2>" + word() + " " + word() + "</h2>\n<p>";
        for (int sentence = 0; sentence < 8; ++sentence) {
            for (int i = 0; i < 12; ++i) {
                page += word();
                page += i == 5 ? ", " : " ";
            }
            page += "<a href=\"x.html\">" + word() + " " + word() + "</a> well-known R&amp;D. ";
        }
        page += "<img src=\"p.png\" alt=\"" + word() + "\"></p>\n";
    }
    return page + "</body></html>\n";
}

void ProcessDocument(benchmark::State& state)
{
    zerrit::DocumentAnalyzer analyzer(zerrit::AnalysisFilters{});
    for (auto _ : state) {
        analyzer.ProcessDocument(g_page);
        benchmark::DoNotOptimize(analyzer.Totals().wordsCounted);
    }
    state.counters["words"] = analyzer.Totals().wordsCounted;
    state.counters["entries"] = static_cast<double>(analyzer.Table().Size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_page.size()));
}
BENCHMARK(ProcessDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// The result rows within the default density range (0 to 1 percent).
void BuildRows(benchmark::State& state)
{
    zerrit::DocumentAnalyzer analyzer(zerrit::AnalysisFilters{});
    analyzer.ProcessDocument(g_page);
    for (auto _ : state) {
        const auto rows = zerrit::BuildRows(analyzer.Table(), analyzer.Totals(), zerrit::RowFilter{});
        state.counters["rows"] = static_cast<double>(rows.size());
    }
}
BENCHMARK(BuildRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void DumpAnalysis(const std::string& file)
{
    zerrit::DocumentAnalyzer analyzer(zerrit::AnalysisFilters{});
    analyzer.ProcessDocument(g_page);
    std::ofstream out(file, std::ios::binary);
    out << zerrit::TotalsLine(analyzer.Totals()) << '\n';
    analyzer.Table().Walk([&](const zerrit::KeywordEntry& entry) {
        out << std::string_view(entry.text) << '\t' << entry.count << '\t' << entry.elements << '\t'
            << entry.positionSum << '\n';
    });
}

bool TakeOption(int& argc, char** argv, const std::string& prefix, std::string& value)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(prefix, 0) == 0) {
            value = arg.substr(prefix.size());
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::string pageFile, writeFile, dumpFile;
    if (TakeOption(argc, argv, "--page=", pageFile)) {
        std::ifstream in(pageFile, std::ios::binary);
        g_page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        g_page = GeneratePage(16u << 20);
    }
    if (TakeOption(argc, argv, "--write-page=", writeFile))
        std::ofstream(writeFile, std::ios::binary) << g_page;
    std::cerr << "page: " << g_page.size() << " bytes\n";
    if (TakeOption(argc, argv, "--dump=", dumpFile))
        DumpAnalysis(dumpFile);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
