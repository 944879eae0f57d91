// Text-mode uploads and downloads of files of many blocks, with binary ones beside them, against
// three version-4 servers: the scripted peer, which honours the text flag, the scripted peer told
// to ignore it, and proftpd, which ignores it. All three announce LF as their newline. Then the
// peer that ignores the flag with short, reordered and failing answers.
#include "dravo/interpreter/tests/TransferPeer.h"
#include "testsupport/ProftpdPeer.h"

#include <memory>
#include <ostream>

namespace {

using namespace interpretertest;

enum class TextServer { HonoursTheFlag, IgnoresTheFlag, Proftpd };
const char* const kServerNames[] = {"HonoursTheFlag", "IgnoresTheFlag", "Proftpd"};

void PrintTo(TextServer server, std::ostream* out) { *out << kServerNames[static_cast<int>(server)]; }

class TextModeServers : public ScriptedPeerRun, public testing::WithParamInterface<TextServer> {
protected:
    void SetUp() override
    {
        if (GetParam() == TextServer::Proftpd) {
            proftpd = std::make_unique<SshTest::ProftpdPeer>();
            ASSERT_TRUE(proftpd->Available()) << proftpd->Failure();
            Shell("mkdir " + Remote() + " && chown " + SshTest::kSshdUser + " " + remote.Path() + " " + Remote());
            remoteDir = Remote();
            serverDir = Remote();
        } else {
            StartPeer(GetParam() == TextServer::IgnoresTheFlag ? "--ext newline=0a --ignore-text-flag"
                                                               : "--ext newline=0a");
            remoteDir = "/";
            serverDir = root;
        }
    }
    // A download that never meets the end of its file is ended by the file-size limit (SIGXFSZ)
    // rather than filling the disk.
    std::string Login() const override
    {
        const std::string limit = "ulimit -f 16384 && ";
        if (!proftpd)
            return limit + DravoRun::Login();
        return limit + Environment(output) + BuiltProgram("dravo") + " " + SshTest::kSshdUser +
               "@127.0.0.1:" + std::to_string(proftpd->Port()) + proftpd->TrustHostKey() +
               " -pw=" + SshTest::kSshdPassword;
    }
    std::string ServerFile(const std::string& name) const { return serverDir + "/" + name; }

    std::unique_ptr<SshTest::ProftpdPeer> proftpd;
    std::string remoteDir; // as the client names it
    std::string serverDir; // the same directory on this machine
};

std::string TextOfManyBlocks(const char* newline)
{
    std::string text;
    for (int i = 0; i < 9000; ++i)
        text += "row " + std::to_string(i) + " of a text that spans many blocks" + newline;
    return text;
}

TEST_P(TextModeServers, TextFilesOfManyBlocksArriveWholeAndGetTEnds)
{
    const std::string lf = TextOfManyBlocks("\n");
    std::string binary;
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>(i * 7 % 256);
    WriteFile(local.File("crlf.txt"), TextOfManyBlocks("\r\n"));
    WriteFile(local.File("lf.txt"), lf);
    WriteFile(local.File("bin.dat"), binary);
    WriteFile(ServerFile("remote.txt"), lf);

    // put in the default mode (std) sends a text file with the text flag and the server's newline
    const Outcome run = Dravo(Commands("cd " + remoteDir + "; put crlf.txt; put lf.txt -t; put bin.dat -b; "
                                       "get remote.txt -t; get bin.dat back.dat -b"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ReadFile(ServerFile("crlf.txt")) == lf) << ReadFile(ServerFile("crlf.txt")).size() << " bytes";
    EXPECT_TRUE(ReadFile(ServerFile("lf.txt")) == lf) << ReadFile(ServerFile("lf.txt")).size() << " bytes";
    EXPECT_TRUE(ReadFile(ServerFile("bin.dat")) == binary);
    EXPECT_TRUE(ReadFile(local.File("remote.txt")) == lf) << ReadFile(local.File("remote.txt")).size() << " bytes";
    EXPECT_TRUE(ReadFile(local.File("back.dat")) == binary);
    if (proftpd)
        return;
    const std::string requests = ReadFile(log);
    for (const char* open : {"OPEN crlf.txt 0x6a", "OPEN lf.txt 0x6a", "OPEN bin.dat 0x2a", "OPEN remote.txt 0x41",
                             "OPEN bin.dat 0x1"})
        EXPECT_NE(requests.find(std::string(open) + "\n"), std::string::npos) << open << "\n" << requests;
}

// A version-4 peer that ignores the text flag and shapes its answers: each command either moves
// the file whole and ends with status 0, or prints why it failed and ends with another status.
struct ShapedCase {
    const char* name;
    const char* peerArguments;
    const char* command;
    const char* failure; // none: the file arrives whole
};

const ShapedCase kShapedCases[] = {
    {"GetOfAtMost16384", "--max-read 16384", "get /text.txt got.txt -t", nullptr},
    {"GetShortAndOutOfOrder", "--short-reads every --reorder", "get /text.txt got.txt -t", nullptr},
    {"GetServerEndsMidway", "--end-after 5", "get /text.txt got.txt -t", "EOF from server received."},
    {"PutWriteRefused", "--refuse-write-at 40000", "put text.txt /up.txt -t", "Writing remote file failed"},
};

void PrintTo(const ShapedCase& c, std::ostream* out) { *out << c.name; }

class ShapedAnswers : public ScriptedPeerRun, public testing::WithParamInterface<ShapedCase> {};

TEST_P(ShapedAnswers, MoveTheTextFileWholeOrFail)
{
    std::string text;
    while (text.size() < 100000)
        text += "line " + std::to_string(text.size()) + " of a text file\n";
    text.resize(100000);
    StartPeer(std::string("--ext newline=0a --ignore-text-flag ") + GetParam().peerArguments);
    WriteFile(root + "/text.txt", text);
    WriteFile(local.File("text.txt"), text);
    Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + root);
    const Outcome run = Dravo(Commands(GetParam().command));
    const bool download = GetParam().command[0] == 'g';
    if (GetParam().failure) {
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(GetParam().failure), std::string::npos) << run.output;
    } else {
        const std::string moved = ReadFile(download ? local.File("got.txt") : root + "/up.txt");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(moved == text) << moved.size() << " bytes\n" << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ShapedAnswers, testing::ValuesIn(kShapedCases),
                         [](const testing::TestParamInfo<ShapedCase>& info) { return std::string(info.param.name); });

std::string ServerName(const testing::TestParamInfo<TextServer>& info)
{
    return kServerNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Servers, TextModeServers,
                         testing::Values(TextServer::HonoursTheFlag, TextServer::IgnoresTheFlag, TextServer::Proftpd),
                         ServerName);

} // namespace
