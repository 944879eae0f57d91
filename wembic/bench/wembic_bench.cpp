// Throughput of recorded terminal streams through the input sink into the emulator on the
// in-memory console, beside libvterm with screen callbacks on the same bytes in the same blocks.
// Run by hand (never a test):
//
//     wembic_bench [--buffer-rows N] STREAM...   # each file through each, best of three; MB/s and the ratio
//
// The console buffer holds 500 rows unless --buffer-rows says otherwise (24 leaves no scroll-back).
//
// record_streams.py makes the streams.
#include "wembic/InstructionResolver.h"
#include "wembic/TerminalEmulator.h"
#include "wembic/TerminalInputSink.h"

#include "console/console_state.h"
#include "foundation/ConsoleSize.h"

#include <crypto++/filters.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 24;
int g_bufferRows = 500;
constexpr size_t kBlock = 512; // the main loop's pump limit

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double RunWembic(const std::string& stream)
{
    const HANDLE output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ConsoleSizeSetter(output, {kColumns, SHORT(g_bufferRows)}, {kColumns, kRows});
    SetConsoleActiveScreenBuffer(output);
    const HANDLE input = platform::console::NewInputHandle();
    std::string replies;
    qlr::TerminalEmulator emulator(WEMBIC_XTERM, "bench", new CryptoPP::StringSink(replies), qlr::ConsoleHandles{input, output});
    qlr::TerminalInputSink sink(emulator, std::make_unique<qlr::InstructionResolver>(WEMBIC_XTERM));
    emulator.SetInputSink(&sink);
    const auto start = Clock::now();
    for (size_t at = 0; at < stream.size(); at += kBlock)
        sink.Put(reinterpret_cast<const CryptoPP::byte*>(stream.data() + at), std::min(kBlock, stream.size() - at));
    const double seconds = Seconds(start);
    CloseHandle(input);
    return seconds;
}

int Damage(VTermRect, void* cells) { ++*static_cast<long*>(cells); return 1; }
int MoveRect(VTermRect, VTermRect, void*) { return 1; }
int MoveCursor(VTermPos, VTermPos, int, void*) { return 1; }
int SetProperty(VTermProp, VTermValue*, void*) { return 1; }
int Bell(void*) { return 1; }
int PushLine(int, const VTermScreenCell*, void*) { return 1; }

double RunVterm(const std::string& stream)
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
    const auto start = Clock::now();
    for (size_t at = 0; at < stream.size(); at += kBlock) {
        vterm_input_write(vt, stream.data() + at, std::min(kBlock, stream.size() - at));
        char discard[256];
        while (vterm_output_read(vt, discard, sizeof discard) > 0) {
        }
    }
    vterm_screen_flush_damage(screen);
    const double seconds = Seconds(start);
    vterm_free(vt);
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--buffer-rows") == 0) {
        g_bufferRows = std::max(std::atoi(argv[2]), kRows);
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: wembic_bench [--buffer-rows N] STREAM...\n");
        return 2;
    }
    std::printf("console buffer: %d x %d, window %d x %d, blocks of %zu bytes\n", kColumns, g_bufferRows, kColumns, kRows, kBlock);
    std::printf("%-28s %10s %12s %12s %8s\n", "stream", "MB", "wembic MB/s", "vterm MB/s", "ratio");
    for (int i = first; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::string stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const double mb = double(stream.size()) / 1e6;
        double wembic = 0, vterm = 0; // the best of three runs each
        for (int run = 0; run < 3; ++run) {
            wembic = std::max(wembic, mb / RunWembic(stream));
            vterm = std::max(vterm, mb / RunVterm(stream));
        }
        const char* name = std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i];
        std::printf("%-28s %10.2f %12.2f %12.2f %8.3f\n", name, mb, wembic, vterm, wembic / vterm);
    }
    return 0;
}
