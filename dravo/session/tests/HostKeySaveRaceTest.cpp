// Two dravo processes started together, each saving the host key of its own server into one
// registry store: neither key is lost, raced many times on a fresh store each time.
#include "clientcfg/HostKeyStore.h"
#include "testsupport/clientcfg/ClientKeys.h"
#include "testsupport/dravo/SessionTestSupport.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstdlib>

namespace {

using namespace testsupport;
using namespace sessiontest;

class HostKeySaveRace : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        for (SshTest::SshdPeer*& server : servers)
            server = new SshTest::SshdPeer(kSftp);
    }
    static void TearDownTestSuite()
    {
        for (SshTest::SshdPeer*& server : servers) {
            delete server;
            server = nullptr;
        }
    }
    void SetUp() override
    {
        for (const SshTest::SshdPeer* server : servers)
            ASSERT_TRUE(server->Available()) << server->Failure();
    }

    // dravo logging in to the server with the answer "s" (save) to the host-key question on its input.
    static std::string SavingRun(const TempDir& dir, const SshTest::SshdPeer& server, const std::string& output)
    {
        return Environment(dir) + BuiltProgram("dravo") + " " + Target(server) + " -pw=" + SshTest::kSshdPassword +
               " < " + dir.File("answer") + " > " + output + " 2>&1";
    }

    // Whether the store of the directory holds one of the server's host keys, as presented.
    static bool Stored(const TempDir& dir, const SshTest::SshdPeer& server)
    {
        setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
        bool found = false;
        for (const char* key : {"host_rsa", "host_dsa"}) {
            const CryptoPP::SecByteBlock present = testsupport::OneLineBlob(ReadFile(server.Dir() + "/" + key + ".pub"));
            HostKeyEntry stored;
            try {
                HostKeyStore(HostKeyStorePath)
                    .Load(stored, HostKeyReference(HostKeyEntry(keytest::U8("127.0.0.1"), server.Port(), present)));
                found = found || stored.GetBlob() == present;
            } catch (const CryptoPP::InvalidArgument&) {
            }
        }
        unsetenv("SUITE_REGISTRY_FILE");
        return found;
    }

    inline static SshTest::SshdPeer* servers[2] = {};
};

TEST_F(HostKeySaveRace, TwoProcessesSavingAtOnceLoseNeitherKey)
{
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir; // a fresh store: the two processes also create its file and tables at once
        WriteFile(dir.File("answer"), "s\n");
        Shell("cd " + dir.Path() + " && (" + SavingRun(dir, *servers[0], dir.File("one")) + ") & (" +
              SavingRun(dir, *servers[1], dir.File("two")) + ") & wait");
        for (int side = 0; side < 2; ++side) {
            const std::string output = ReadFile(dir.File(side == 0 ? "one" : "two"));
            EXPECT_NE(output.find("Host key saved successfully."), std::string::npos) << output;
            EXPECT_TRUE(Stored(dir, *servers[side])) << "server " << side << "\n" << output;
        }
        if (HasFailure())
            break;
    }
}

} // namespace
