// The main window over one large page: the time from the Analyse button to the sorted and cut list, beside
// the time of the analysis alone, for each sort choice.
//   zerrit_window_bench PAGE [ROUNDS [--print-rows]]
// Prints one line a sort choice and round: "sort=N analysis=S window=S extra=S rows=N" (seconds, wall clock),
// and with --print-rows the rows shown, one a line, cells separated by "|".
#include "zerrit/engine/DocumentAnalyzer.h"
#include "zerrit/windows/MainWindow.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

double SecondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zerrit_window_bench PAGE [ROUNDS]\n");
        return 2;
    }
    const std::string page = argv[1];
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 1;
    const bool printRows = argc > 3 && std::string(argv[3]) == "--print-rows";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::ifstream in(page, std::ios::binary);
    const std::string document{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::filesystem::path settings = std::filesystem::temp_directory_path() /
                                           ("zerrit_window_bench_" + std::to_string(QCoreApplication::applicationPid()) + ".INI");
    for (int round = 0; round < rounds; ++round) {
        for (int sort = 0; sort <= 2; ++sort) {
            std::ofstream(settings, std::ios::binary) << "[GENERAL]\r\nSORT=" << sort << "\r\n";
            zerrit::TForm1 window(settings.string(), argv[0]);
            window.LoadSettings();
            const double analysis = SecondsOf([&] {
                zerrit::DocumentAnalyzer analyzer(zerrit::AnalysisFilters{});
                analyzer.ProcessDocument(document);
            });
            const double shown = SecondsOf([&] { window.Analyse(page); });
            std::printf("sort=%d analysis=%.3f window=%.3f extra=%.3f rows=%d\n", sort, analysis, shown,
                        shown - analysis, window.ListView1->topLevelItemCount());
            for (int i = 0; printRows && i < window.ListView1->topLevelItemCount(); ++i) {
                const QTreeWidgetItem& item = *window.ListView1->topLevelItem(i);
                QStringList cells;
                for (int column = 0; column < item.columnCount(); ++column)
                    cells << item.text(column);
                std::printf("%s\n", cells.join('|').toUtf8().constData());
            }
            std::fflush(stdout);
        }
    }
    std::filesystem::remove(settings);
    return 0;
}
