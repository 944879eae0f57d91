// type std and t, get and put with -std and -t, against the scripted SFTP peer speaking version 4
// as the SFTP subsystem of sshd: the texts, and the text flag (0x40) of the files' OPEN requests.
#include "dravo/interpreter/tests/TransferPeer.h"

namespace {

using namespace interpretertest;

class TransferVersion4 : public ScriptedPeerRun {
protected:
    void SetUp() override { StartPeer("--version 4"); }
};

TEST_F(TransferVersion4, TextModesReachTheWire)
{
    WriteFile(local.File("up.txt"), "up\n");
    const Outcome run = Dravo(Commands("type; type t; get t.txt t-text.txt; type std; put up.txt up-std.txt; "
                                       "put up.txt up-t.txt -t; get t.txt t-bin.txt -b; get t.txt x -b -t"));
    EXPECT_EQ(ShellStatus(run.status), ShellStatus(1007)) << run.output;
    EXPECT_NE(run.output.find("sftp> type\nUsing auto detection (std) as default transfer mode.\nText files will be "
                              "uploaded using the SFTP v4 text file mechanism.\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Using textual (t) as default transfer mode.\nAll files will be transferred using the "
                              "SFTP v4 text file mechanism.\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Warning: More than one transfer mode parameter supplied."), std::string::npos)
        << run.output;
    const std::string requests = ReadFile(log);
    EXPECT_NE(requests.find("OPEN t.txt 0x41"), std::string::npos) << requests; // read, text
    EXPECT_NE(requests.find("OPEN t.txt 0x1\n"), std::string::npos) << requests; // -b: read only
    const std::string textUpload = "OPEN up-t.txt 0x";
    const size_t at = requests.find(textUpload);
    ASSERT_NE(at, std::string::npos) << requests;
    EXPECT_NE(std::stoul(requests.substr(at + textUpload.size()), nullptr, 16) & 0x40, 0u) << requests;
    EXPECT_EQ(ReadFile(local.File("t-text.txt")), "one\ntwo\n");
    EXPECT_EQ(ReadFile(local.File("t-bin.txt")), "one\ntwo\n");
    EXPECT_TRUE(Exists(root + "/up-std.txt")) << run.output;
}

} // namespace
