// Download and upload throughput of the engine over the pipe seam against sftp-server, beside
// OpenSSH's sftp through an sshd on 127.0.0.1 (with -R 4 -B 32768 and with its defaults), in
// interleaved rounds. Run by hand through run_seam_bench.sh, which starts the sshd:
// sftp_bench PORT USER KEY [MiB] [rounds] [way], KEY a private key file the sshd accepts for USER.
#include "sftp/tests/TestSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace SftpTest;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

class NullSink : public SFTP::TransferInterface {
public:
    bool OnTransferFailure(const FailureInfo& info) override
    {
        std::fprintf(stderr, "transfer failure %u\n", info.operation);
        failed = true;
        return true;
    }
    bool failed = false;
};

// Seconds of one engine transfer over the seam, or a negative value when it failed.
double EngineTransfer(const std::string& served, uint32_t direction, const std::string& local, const std::string& remote)
{
    SeamSession session(SftpServer(served));
    if (!session.Ready())
        return -1;
    TransferSettings settings;
    settings.m_direction = direction;
    settings.m_localPath = W(local);
    settings.m_remotePath = W(remote);
    settings.m_overwrite = true;
    NullSink sink;
    const Clock::time_point start = Clock::now();
    session->Transfer(settings, sink);
    return sink.failed ? -1 : Seconds(start);
}

// The sshd that OpenSSH's sftp logs in to.
struct Sshd {
    std::string port;
    std::string user;
    std::string key;
};

// Seconds of one OpenSSH sftp batch command, or a negative value when it failed.
double OpenSshTransfer(const Sshd& sshd, const std::string& options, const std::string& command, const std::string& dir)
{
    const std::string batch = dir + "/batch";
    std::ofstream(batch) << command << "\n";
    const std::string line = "sftp -q " + options + " -i " + sshd.key + " -P " + sshd.port +
                             " -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o BatchMode=yes -b " +
                             batch + " " + sshd.user + "@127.0.0.1 >/dev/null";
    const Clock::time_point start = Clock::now();
    return std::system(line.c_str()) == 0 ? Seconds(start) : -1;
}

// Microseconds of one STAT round trip over the seam, the latency below every pipelined transfer.
double StatRoundTrip(const std::string& served)
{
    SeamSession session(SftpServer(served));
    if (!session.Ready())
        return -1;
    constexpr int kCount = 2000;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kCount; ++i) {
        SFTP::FileAttributes attributes;
        session->Stat(W("source.bin"), 0, attributes, INFINITE);
    }
    return Seconds(start) * 1e6 / kCount;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: sftp_bench PORT USER KEY [MiB] [rounds] [way]\n");
        return 2;
    }
    const Sshd sshd{argv[1], argv[2], argv[3]};
    const size_t mib = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 256;
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 2;
    const std::string only = argc > 6 ? argv[6] : ""; // runs only the ways whose name contains it
    TempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const std::string source = dir.File("source.bin");
    {
        std::ofstream out(source, std::ios::binary);
        const std::string block = Pattern(1 << 20, 3);
        for (size_t i = 0; i < mib; ++i)
            out << block;
    }
    std::filesystem::permissions(source, std::filesystem::perms::all);

    // Each way: name and timing function, run in turn every round.
    struct Way {
        std::string name;
        std::function<double()> run;
    };
    const std::string tuned = "-R 4 -B 32768";
    const std::vector<Way> ways = {
        {"engine over pipes, download", [&] { return EngineTransfer(dir.Path(), 0, dir.File("down.bin"), "source.bin"); }},
        {"engine over pipes, upload", [&] { return EngineTransfer(dir.Path(), 1, source, "up.bin"); }},
        {"sftp -R 4 -B 32768, download",
         [&] { return OpenSshTransfer(sshd, tuned, "get " + source + " " + (dir.File("down.bin")), dir.Path()); }},
        {"sftp -R 4 -B 32768, upload",
         [&] { return OpenSshTransfer(sshd, tuned, "put " + source + " " + (dir.File("up.bin")), dir.Path()); }},
        {"sftp defaults, download",
         [&] { return OpenSshTransfer(sshd, "", "get " + source + " " + (dir.File("down.bin")), dir.Path()); }},
        {"sftp defaults, upload",
         [&] { return OpenSshTransfer(sshd, "", "put " + source + " " + (dir.File("up.bin")), dir.Path()); }},
    };
    std::printf("STAT round trip over the seam: %.0f us\n", StatRoundTrip(dir.Path()));
    std::map<std::string, double> best;
    for (int round = 0; round < rounds; ++round)
        for (const Way& way : ways) {
            if (way.name.find(only) == std::string::npos)
                continue;
            std::filesystem::remove(dir.File("down.bin"));
            std::filesystem::remove(dir.File("up.bin"));
            const double seconds = way.run();
            const double rate = seconds > 0 ? static_cast<double>(mib) / seconds : 0;
            std::printf("round %d  %-32s %8.1f MiB/s\n", round + 1, way.name.c_str(), rate);
            best[way.name] = std::max(best[way.name], rate);
        }
    std::printf("\nbest of %d rounds, %zu MiB:\n", rounds, mib);
    for (const Way& way : ways)
        std::printf("  %-32s %8.1f MiB/s\n", way.name.c_str(), best[way.name]);
    for (const char* direction : {"download", "upload"}) {
        const double engine = best[std::string("engine over pipes, ") + direction];
        std::printf("  %s: engine / sftp defaults %.2f, engine / sftp -R 4 -B 32768 %.2f\n", direction,
                    engine / best[std::string("sftp defaults, ") + direction],
                    engine / best[std::string("sftp -R 4 -B 32768, ") + direction]);
    }
    return 0;
}
