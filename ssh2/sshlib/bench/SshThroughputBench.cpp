// Throughput of one session channel over a connected socket: logs in with a password, runs
// "cat > /dev/null" and sends the given number of megabytes through the channel with one cipher
// and one MAC. Timed from outside as a whole process, beside an SSH client moving the same bytes.
//
//   sshlib_bench PORT CIPHER MAC MEGABYTES USER PASSWORD
#include "testsupport/ssh/SessionClient.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage()
{
    std::fputs("usage: sshlib_bench PORT CIPHER MAC MEGABYTES USER PASSWORD\n", stderr);
    return 2;
}

int Run(unsigned int port, const char* cipher, const char* mac, size_t megabytes, const char* user,
        const char* password)
{
    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
    SshTest::AcceptingHostKeys hostKeys;
    SSH::DhKexHandler kex(hostKeys);
    kex.m_algorithmNames = "diffie-hellman-group14-sha1";
    transport.AddKexHandler(kex);
    transport.SetHostKeyAlgorithms("ssh-rsa");
    transport.SetEncryptionAlgorithms(cipher);
    transport.SetMacAlgorithms(mac);
    transport.SetCompressionAlgorithms("none");
    SSH::SessionAuthenticator login("127.0.0.1", port, user, {SshTest::PasswordMethod(password)});
    SshTest::ExecManager manager(transport, login, "cat > /dev/null", std::string(1 << 20, 'x'), megabytes);

    CryptoPP::Socket::StartSockets();
    CryptoPP::SocketSource source;
    source.Create();
    source.Connect("127.0.0.1", port);
    CryptoPP::SocketSink sink(source.GetSocket());
    try {
        manager.DoLoop(source, sink, SSH::VersionInfo("sshlibbench 1.0", false));
    } catch (const SshTest::SessionDone&) {
        return manager.result.exitStatus == 0u ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sshlib_bench: %s\n", e.what());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        return Usage();
    return Run(static_cast<unsigned int>(std::atoi(argv[1])), argv[2], argv[3],
               static_cast<size_t>(std::atoi(argv[4])), argv[5], argv[6]);
}
