// One transfer by the engine over a real SSH connection: logs in to an sshd on 127.0.0.1 with a
// password, opens the SFTP session and downloads or uploads one file with the settings of a
// foreground transfer (500 ms blocks, three requests beyond the first), then prints the seconds
// the transfer took. Run by hand (bench/run_bench.sh), not by CTest.
//
//   sftp_ssh_bench PORT CIPHER MAC USER PASSWORD get|put REMOTE LOCAL
#include "sftp/DravoManager3.h"
#include "sftp/SftpConstants.h"
#include "testsupport/ssh/SessionClient.h"

#include "foundation/TextConversion.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

widestring Wide(const char* utf8)
{
    utf8string text;
    text.assign(std::string(utf8));
    return ToWideString(text);
}

struct Outcome {
    bool failed = false;
    double seconds = 0;
};

class NullSink : public SFTP::TransferInterface {
public:
    explicit NullSink(Outcome& outcome) : m_outcome(outcome) {}
    bool OnTransferFailure(const FailureInfo& info) override
    {
        std::fprintf(stderr, "sftp_ssh_bench: transfer failure %u: %s\n", info.operation,
                     ToUtf8String(info.text).c_str());
        m_outcome.failed = true;
        return true;
    }

private:
    Outcome& m_outcome;
};

// Runs the transfer on a thread of its own once the version is agreed, then closes the channel.
class BenchSession : public SFTP::DravoManager3 {
public:
    BenchSession(SSH::Manager& manager, const TransferSettings& settings, Outcome& outcome)
        : SFTP::DravoManager3(manager, SFTP::HighestVersion), m_settings(settings), m_outcome(outcome)
    {
    }
    ~BenchSession() override
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    void OnSessionReady() override
    {
        m_worker = std::thread([this] {
            NullSink sink(m_outcome);
            const auto start = std::chrono::steady_clock::now();
            Transfer(m_settings, sink);
            m_outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            RequestChannelClose();
        });
    }
    void OnChannelClosed() override { CloseAll(); }
    void OnOpenFailure(const std::string& text) override { Fail(text); }
    void OnSubsystemRejected() override { Fail("subsystem rejected"); }
    void OnDataException(const std::string& text) override { Fail(text); }
    void OnProtocolError(const std::string& text) override { Fail(text); }

private:
    void Fail(const std::string& text)
    {
        std::fprintf(stderr, "sftp_ssh_bench: %s\n", text.c_str());
        m_outcome.failed = true;
    }

    TransferSettings m_settings;
    Outcome& m_outcome;
    std::thread m_worker;
};

// Opens the SFTP channel once logged in; ends the loop when the channel has gone.
class BenchManager : public SSH::ManagerWithLoop {
public:
    BenchManager(SSH::Transport& transport, SSH::UserAuthHandler& login, const TransferSettings& settings,
                 Outcome& outcome)
        : SSH::ManagerWithLoop(transport, login), m_settings(settings), m_outcome(outcome)
    {
    }
    void OnSessionReady() override
    {
        if (m_opened)
            return;
        m_opened = true;
        const uint32_t id = AddChannel(std::make_unique<BenchSession>(*this, m_settings, m_outcome));
        OpenChannel(*FindChannel(id));
    }
    void AfterChannelPass() override
    {
        if (m_opened && ChannelCount() == 0)
            throw SshTest::SessionDone();
    }

private:
    const TransferSettings& m_settings;
    Outcome& m_outcome;
    bool m_opened = false;
};

int Usage()
{
    std::fputs("usage: sftp_ssh_bench PORT CIPHER MAC USER PASSWORD get|put REMOTE LOCAL\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 9)
        return Usage();
    const std::string way = argv[6];
    if (way != "get" && way != "put")
        return Usage();
    const unsigned int port = static_cast<unsigned int>(std::atoi(argv[1]));

    TransferSettings settings;
    settings.m_direction = way == "put" ? 1 : 0;
    settings.m_remotePath = Wide(argv[7]);
    settings.m_localPath = Wide(argv[8]);
    settings.m_overwrite = true;
    settings.m_targetBlockMs = 500;
    settings.m_extraRequests = 3;

    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
    SshTest::AcceptingHostKeys hostKeys;
    SSH::DhKexHandler kex(hostKeys);
    kex.m_algorithmNames = "diffie-hellman-group14-sha1";
    transport.AddKexHandler(kex);
    transport.SetHostKeyAlgorithms("ssh-rsa");
    transport.SetEncryptionAlgorithms(argv[2]);
    transport.SetMacAlgorithms(argv[3]);
    transport.SetCompressionAlgorithms("none");
    SSH::SessionAuthenticator login("127.0.0.1", port, argv[4], {SshTest::PasswordMethod(argv[5])});
    Outcome outcome;
    BenchManager manager(transport, login, settings, outcome);

    CryptoPP::Socket::StartSockets();
    CryptoPP::SocketSource source;
    source.Create();
    source.Connect("127.0.0.1", port);
    CryptoPP::SocketSink sink(source.GetSocket());
    try {
        manager.DoLoop(source, sink, SSH::VersionInfo("sftpbench 1.0", false));
    } catch (const SshTest::SessionDone&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sftp_ssh_bench: %s\n", e.what());
        return 1;
    }
    if (outcome.failed)
        return 1;
    std::printf("%.3f\n", outcome.seconds);
    return 0;
}
