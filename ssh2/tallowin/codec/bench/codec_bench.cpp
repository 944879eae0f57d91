// Load, validate and save of a settings file near the size limit: many virtual accounts, each with keys,
// shares and rules of every list, beside the groups and accounts of every kind.
//   tallowin_codec_bench [ROUNDS]
// Prints the file's size, then one line a round: "load=MS validate=MS save=MS total=MS cpu=MS" (wall clock;
// cpu: the processor time of the three, the steadier figure on a loaded machine), then the medians.
#include "AccessRecordSupport.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/codec/SettingsFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

double MillisecondsOf(const auto& step)
{
    const auto start = std::chrono::steady_clock::now();
    if (!step()) {
        std::fprintf(stderr, "a step failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t EncodedSize(PellmarSettings& settings)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    settings.Encode(sink);
    return bytes.size();
}

cpstring PathText(const fs::path& path)
{
    const std::string text = path.string();
    return cpstring(text.c_str(), static_cast<DWORD>(text.size()), CP_ACP);
}

// Adds filled virtual accounts until the encoded file is within a few accounts of the limit.
void FillNearTheLimit(PellmarSettings& settings)
{
    SettingsRoot working;
    settings.GetSettings(working);
    accesstest::FillAccess(working.m_access);
    size_t perAccount = 0;
    for (int batch = 0;; ++batch) {
        SettingsRoot next;
        next.Assign(working);
        for (int i = 0; i < 10; ++i) {
            accesstest::AddEntry(next.m_access.m_virtAccounts, [&](Account& account) {
                account.m_virtAccount = u"user" + std::u16string(1, u'a' + batch % 26) +
                                        std::u16string(1, u'a' + batch / 26 % 26) + std::u16string(1, u'a' + i);
                account.m_group = u"Guests";
                accesstest::FillAccount(account);
            });
        }
        const size_t before = EncodedSize(settings);
        if (!settings.SetSettings(next))
            break;
        const size_t after = EncodedSize(settings);
        perAccount = std::max(perAccount, (after - before) / 10 + 1);
        if (after + 10 * perAccount > SettingsFileLimit)
            break;
        working.Assign(next);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 11;
    const fs::path dir = fs::temp_directory_path() / ("tallowin_codec_bench_" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
    const cpstring file = PathText(dir / "settings.bin");
    const cpstring copy = PathText(dir / "saved.bin");

    PellmarSettings built(false);
    FillNearTheLimit(built);
    if (!built.Save(file)) {
        std::fprintf(stderr, "the file could not be written\n");
        return 1;
    }
    std::printf("file: %ju bytes (limit %lu), %lu virtual accounts\n", static_cast<std::uintmax_t>(fs::file_size(dir / "settings.bin")),
                static_cast<unsigned long>(SettingsFileLimit), static_cast<unsigned long>(built.Settings().m_access.m_virtAccounts.EntryCount()));

    std::vector<double> totals;
    std::vector<double> processorTimes;
    for (int round = 0; round < rounds; ++round) {
        PellmarSettings settings(false);
        const std::clock_t processorStart = std::clock();
        const double load = MillisecondsOf([&] { return settings.Load(file); });
        const double validate = MillisecondsOf([&] { return settings.Validate(settings.Settings(), false); });
        const double save = MillisecondsOf([&] { return settings.Save(copy); });
        processorTimes.push_back(1000.0 * static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC);
        totals.push_back(load + validate + save);
        std::printf("load=%.2f validate=%.2f save=%.2f total=%.2f cpu=%.2f\n", load, validate, save, totals.back(),
                    processorTimes.back());
    }
    std::sort(totals.begin(), totals.end());
    std::sort(processorTimes.begin(), processorTimes.end());
    std::printf("median total: %.2f ms, processor time %.2f ms (goal under 50 ms)\n", totals[totals.size() / 2],
                processorTimes[processorTimes.size() / 2]);
    fs::remove_all(dir);
    return 0;
}
