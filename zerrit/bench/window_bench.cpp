// The main window over one large page: the time from the Analyse button to the sorted and cut list, beside
// the time of the analysis alone, for each sort choice.
//   zerrit_window_bench PAGE [ROUNDS [--print-rows] [--sort=N]]
// Prints one line a sort choice and round: "sort=N analysis=S window=S extra=S cpu: analysis=S window=S extra=S
// rows=N" (seconds, wall clock, then the process's processor time), and with --print-rows the rows shown, one a
// line, cells separated by "|"; then for each sort choice the medians of its rounds (the extra time, and the
// processor times of the window and of the analysis alone). --sort=N times that choice alone.
#include "zerrit/engine/DocumentAnalyzer.h"
#include "zerrit/windows/MainWindow.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Seconds {
    double wall;
    double cpu;  // of the whole process: on a loaded machine the steadier figure
};

Seconds SecondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    return Seconds{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                   static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zerrit_window_bench PAGE [ROUNDS [--print-rows] [--sort=N]]\n");
        return 2;
    }
    const std::string page = argv[1];
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 1;
    bool printRows = false;
    int firstSort = 0;
    int lastSort = 2;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--print-rows")
            printRows = true;
        else if (option.rfind("--sort=", 0) == 0)
            firstSort = lastSort = std::stoi(option.substr(7));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::ifstream in(page, std::ios::binary);
    const std::string document{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::filesystem::path settings = std::filesystem::temp_directory_path() /
                                           ("zerrit_window_bench_" + std::to_string(QCoreApplication::applicationPid()) + ".INI");
    std::map<int, std::vector<double>> extraWall, extraCpu, windowCpu, analysisCpu;  // by sort choice
    for (int round = 0; round < rounds; ++round) {
        for (int sort = firstSort; sort <= lastSort; ++sort) {
            std::ofstream(settings, std::ios::binary) << "[GENERAL]\r\nSORT=" << sort << "\r\n";
            zerrit::TForm1 window(settings.string());
            window.LoadSettings();
            const Seconds analysis = SecondsOf([&] {
                zerrit::DocumentAnalyzer analyzer(zerrit::AnalysisFilters{});
                analyzer.ProcessDocument(document);
            });
            const Seconds shown = SecondsOf([&] { window.Analyse(page); });
            std::printf("sort=%d analysis=%.3f window=%.3f extra=%.3f cpu: analysis=%.3f window=%.3f extra=%.3f rows=%d\n",
                        sort, analysis.wall, shown.wall, shown.wall - analysis.wall, analysis.cpu, shown.cpu,
                        shown.cpu - analysis.cpu, window.ListView1->topLevelItemCount());
            extraWall[sort].push_back(shown.wall - analysis.wall);
            extraCpu[sort].push_back(shown.cpu - analysis.cpu);
            windowCpu[sort].push_back(shown.cpu);
            analysisCpu[sort].push_back(analysis.cpu);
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
    for (const auto& [sort, walls] : extraWall)
        std::printf("median of %zu rounds: sort=%d extra=%.3f cpu: extra=%.3f window=%.3f analysis=%.3f\n", walls.size(),
                    sort, Median(walls), Median(extraCpu[sort]), Median(windowCpu[sort]), Median(analysisCpu[sort]));
    std::filesystem::remove(settings);
    return 0;
}
