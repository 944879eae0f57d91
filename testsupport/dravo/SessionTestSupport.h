// The session tests' runs of the test driver: one session with its output and exit code, the
// target and the command line's trust in the test server's host keys.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/Processes.h"
#include "testsupport/SshdPeer.h"

#include <string>

namespace sessiontest {

using namespace testsupport;

struct Outcome {
    std::string output;
    int status = -1;
};

inline constexpr char kSftp[] = "Subsystem sftp internal-sftp\n";

inline std::string Environment(const TempDir& dir)
{
    return "XDG_CONFIG_HOME=" + dir.Path() + " SUITE_REGISTRY_FILE=" + dir.File("registry") + " ";
}

inline std::string Driver() { return BuiltProgram("dravo_session_driver"); }

// Runs one session with the output to a file and the input from /dev/null, or from a file holding
// `input` when given; the program is the test driver unless named.
inline Outcome Session(const std::string& arguments, const TempDir& dir, const std::string* input = nullptr,
                       const std::string& program = Driver())
{
    Outcome run;
    const std::string out = dir.File("out");
    if (input)
        WriteFile(dir.File("in"), *input);
    Shell("cd " + dir.Path() + " && " + Environment(dir) + program + " " + arguments + " > " + out + " 2>&1 < " +
              (input ? dir.File("in") : std::string("/dev/null")),
          &run.status);
    run.output = ReadFile(out);
    return run;
}

// "-hostKeyMD5=..." for each of the server's host keys.
inline std::string TrustHostKeys(const SshTest::SshdPeer& peer)
{
    std::string arguments;
    for (const char* key : {"host_rsa", "host_dsa"}) {
        std::string line = Shell("ssh-keygen -l -E md5 -f " + peer.Dir() + "/" + key + ".pub");
        const size_t at = line.find("MD5:");
        if (at != std::string::npos)
            arguments += " -hostKeyMD5=" + line.substr(at + 4, 47);
    }
    return arguments;
}

inline std::string Target(unsigned int port, const char* host = "127.0.0.1")
{
    return std::string(SshTest::kSshdUser) + "@" + host + ":" + std::to_string(port);
}

inline std::string Target(const SshTest::SshdPeer& peer, const char* host = "127.0.0.1")
{
    return Target(peer.Port(), host);
}

} // namespace sessiontest
