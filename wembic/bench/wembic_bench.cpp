// Throughput of recorded terminal streams through the input sink into the emulator on the
// in-memory console, beside libvterm with screen callbacks on the same bytes in the same blocks.
// Run by hand (never a test):
//
//     wembic_bench [--buffer-rows N] [--rounds N] [--only wembic|vterm] [--digest] [--cpu-time] STREAM...
//
// Each round runs wembic, then libvterm, on each stream; the table gives the medians of the rounds
// (MB/s) and the ratio of the medians. The console buffer holds 500 rows unless --buffer-rows says
// otherwise (24 leaves no scroll-back). --only runs one side (for a profiler); --digest prints, per
// stream, a hash of what wembic left in the console (every cell of the buffer, the cursor and the
// window), to compare two builds on the same streams. --cpu-time times by the processor time the
// process used instead of the wall clock, which a busy machine disturbs less.
//
// record_streams.py makes the streams; run_bench.sh times two builds in turn.
#include "wembic/InstructionResolver.h"
#include "wembic/TerminalEmulator.h"
#include "wembic/TerminalInputSink.h"

#include "console/console_state.h"
#include "foundation/ConsoleSize.h"

#include <crypto++/filters.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 24;
constexpr size_t kBlock = 512; // the main loop's pump limit

struct Options {
    int bufferRows = 500;
    int rounds = 5;
    bool wembic = true;
    bool vterm = true;
    bool digest = false;
    bool cpuTime = false;
};

// Seconds on the wall clock, or of the processor time the process used.
double Now(const Options& options)
{
    if (options.cpuTime)
        return double(std::clock()) / CLOCKS_PER_SEC;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// FNV-1a over the buffer's cells, the cursor and the window.
std::uint64_t ConsoleDigest(HANDLE output)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(output, &info);
    std::vector<CHAR_INFO> cells(size_t(info.dwSize.X) * size_t(info.dwSize.Y));
    SMALL_RECT region{0, 0, SHORT(info.dwSize.X - 1), SHORT(info.dwSize.Y - 1)};
    ReadConsoleOutputW(output, cells.data(), info.dwSize, {0, 0}, &region);
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    for (const CHAR_INFO& cell : cells)
        add(std::uint32_t(cell.Char.UnicodeChar) | std::uint32_t(cell.Attributes) << 16);
    add(std::uint32_t(USHORT(info.dwCursorPosition.X)) | std::uint32_t(USHORT(info.dwCursorPosition.Y)) << 16);
    add(std::uint32_t(USHORT(info.srWindow.Left)) | std::uint32_t(USHORT(info.srWindow.Top)) << 16);
    return hash;
}

double RunWembic(const std::string& stream, const Options& options, std::uint64_t* digest)
{
    const HANDLE output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ConsoleSizeSetter(output, {kColumns, SHORT(options.bufferRows)}, {kColumns, kRows});
    SetConsoleActiveScreenBuffer(output);
    const HANDLE input = platform::console::NewInputHandle();
    std::string replies;
    qlr::TerminalEmulator emulator(WEMBIC_XTERM, "bench", new CryptoPP::StringSink(replies), qlr::ConsoleHandles{input, output});
    qlr::TerminalInputSink sink(emulator, std::make_unique<qlr::InstructionResolver>(WEMBIC_XTERM));
    emulator.SetInputSink(&sink);
    const double start = Now(options);
    for (size_t at = 0; at < stream.size(); at += kBlock)
        sink.Put(reinterpret_cast<const CryptoPP::byte*>(stream.data() + at), std::min(kBlock, stream.size() - at));
    const double seconds = Now(options) - start;
    if (digest)
        *digest = ConsoleDigest(emulator.ActiveOutput());
    CloseHandle(input);
    CloseHandle(output);
    return seconds;
}

int Damage(VTermRect, void* cells) { ++*static_cast<long*>(cells); return 1; }
int MoveRect(VTermRect, VTermRect, void*) { return 1; }
int MoveCursor(VTermPos, VTermPos, int, void*) { return 1; }
int SetProperty(VTermProp, VTermValue*, void*) { return 1; }
int Bell(void*) { return 1; }
int PushLine(int, const VTermScreenCell*, void*) { return 1; }

double RunVterm(const std::string& stream, const Options& options)
{
    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks{};
    callbacks.damage = Damage;
    callbacks.moverect = MoveRect;
    callbacks.movecursor = MoveCursor;
    callbacks.settermprop = SetProperty;
    callbacks.bell = Bell;
    callbacks.sb_pushline = PushLine;
    long damaged = 0;
    vterm_screen_set_callbacks(screen, &callbacks, &damaged);
    vterm_screen_reset(screen, 1);
    const double start = Now(options);
    for (size_t at = 0; at < stream.size(); at += kBlock) {
        vterm_input_write(vt, stream.data() + at, std::min(kBlock, stream.size() - at));
        char discard[256];
        while (vterm_output_read(vt, discard, sizeof discard) > 0) {
        }
    }
    vterm_screen_flush_damage(screen);
    const double seconds = Now(options) - start;
    vterm_free(vt);
    return seconds;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool ReadOptions(int argc, char* argv[], Options& options, int& first)
{
    for (first = 1; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        const std::string option = argv[first];
        if (option == "--digest") {
            options.digest = true;
        } else if (option == "--cpu-time") {
            options.cpuTime = true;
        } else if (first + 1 < argc && option == "--buffer-rows") {
            options.bufferRows = std::max(std::atoi(argv[++first]), kRows);
        } else if (first + 1 < argc && option == "--rounds") {
            options.rounds = std::max(std::atoi(argv[++first]), 1);
        } else if (first + 1 < argc && option == "--only") {
            const std::string side = argv[++first];
            options.wembic = side == "wembic";
            options.vterm = side == "vterm";
        } else {
            return false;
        }
    }
    return first < argc;
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    int first = 1;
    if (!ReadOptions(argc, argv, options, first)) {
        std::fprintf(stderr, "usage: wembic_bench [--buffer-rows N] [--rounds N] [--only wembic|vterm] [--digest] [--cpu-time] STREAM...\n");
        return 2;
    }
    std::printf("console buffer: %d x %d, window %d x %d, blocks of %zu bytes, medians of %d rounds, %s\n", kColumns,
                options.bufferRows, kColumns, kRows, kBlock, options.rounds, options.cpuTime ? "processor time" : "wall clock");
    std::printf("%-20s %8s %12s %12s %8s %18s\n", "stream", "MB", "wembic MB/s", "vterm MB/s", "ratio", "digest");
    for (int i = first; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::string stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const double mb = double(stream.size()) / 1e6;
        std::vector<double> wembic, vterm;
        std::uint64_t digest = 0;
        for (int round = 0; round < options.rounds; ++round) {
            if (options.wembic)
                wembic.push_back(mb / RunWembic(stream, options, options.digest && round == 0 ? &digest : nullptr));
            if (options.vterm)
                vterm.push_back(mb / RunVterm(stream, options));
        }
        const double ours = Median(wembic), theirs = Median(vterm);
        const char* name = std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i];
        std::printf("%-20s %8.2f %12.2f %12.2f %8.3f %18s\n", name, mb, ours, theirs, theirs > 0 ? ours / theirs : 0.0,
                    options.digest ? std::to_string(digest).c_str() : "-");
    }
    return 0;
}
