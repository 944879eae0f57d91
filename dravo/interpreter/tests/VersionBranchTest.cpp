// The commands whose form depends on the SFTP version (rename, symlink, chown, chgrp, help) against
// the scripted SFTP peer run as the SFTP subsystem of sshd, announcing versions 1 to 4. The peer
// serves its root as "/" and logs the requests it gets.
#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <memory>
#include <vector>

namespace {

using namespace interpretertest;

struct VersionCase {
    int version;
    std::string commands;
    std::vector<std::string> printed; // pieces of the output
    std::vector<std::string> logged;  // pieces of the peer's request log
    std::vector<std::string> absent;  // pieces neither may hold
};

class VersionBranch : public DravoRun {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override {}
    void TearDown() override { StopPeer(); }

    // sshd with the scripted peer as its SFTP subsystem, serving a fresh root that holds a.txt.
    void StartPeer(const std::string& peerArguments)
    {
        StopPeer();
        m_serverSide = std::make_unique<TempDir>();
        root = m_serverSide->File("root");
        log = m_serverSide->File("requests.log");
        Shell("mkdir " + root + " && echo a > " + root + "/a.txt && touch " + log + " && chown -R " +
              SshTest::kSshdUser + " " + m_serverSide->Path());
        peer = new SshTest::SshdPeer("Subsystem sftp /usr/bin/python3 " SFTP_PEER_SCRIPT " --root " + root +
                                     " --log " + log + " " + peerArguments + "\n");
        ASSERT_TRUE(peer->Available()) << peer->Failure();
    }
    void StopPeer()
    {
        delete peer;
        peer = nullptr;
    }

    std::string root;
    std::string log;

private:
    std::unique_ptr<TempDir> m_serverSide;
};

TEST_F(VersionBranch, CommandsFollowTheNegotiatedVersion)
{
    const std::vector<VersionCase> cases = {
        {1,
         "rename a.txt b.txt; ren a.txt b.txt; symlink a.txt l; version",
         {"'rename' is not supported in SFTP version 1.", "'ren' is not supported in SFTP version 1.",
          "'symlink' is not supported in SFTP version 2 or earlier.", "Using SFTP version 1."},
         {},
         {"RENAME", "SYMLINK"}},
        {2,
         "rename a.txt b.txt; ln b.txt l; help chown",
         {"renaming remote path /a.txt\n to /b.txt", "'ln' is not supported in SFTP version 2 or earlier.",
          "USAGE: chown owner-id remote-path [-s]"},
         {"RENAME"},
         {"SYMLINK"}},
        {3,
         "symlink a.txt l; chown 4242 a.txt; chown name a.txt; chgrp 77 a.txt",
         {"creating symbolic link /l\n for /a.txt", "changing remote owner on /a.txt",
          "Invalid 'owner-id'. A numeric 'owner-id' argument must be supplied.", "changing remote group on /a.txt"},
         {"SYMLINK", "uid=4242", "gid=77"},
         {}},
        {4,
         "chown own.grp a.txt; chown solo a.txt; chgrp staff a.txt; chown; help chgrp",
         {"changing remote owner on /a.txt", "changing remote group on /a.txt", "Missing 'owner'.",
          "USAGE: chgrp group remote-path [-s]"},
         {"group=b'grp' owner=b'own'", "owner=b'solo'", "group=b'staff'"},
         {}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        StartPeer("--version " + std::to_string(c.version));
        const Outcome run = Dravo(Commands(c.commands) + " -ce");
        const std::string requests = ReadFile(log);
        for (const std::string& piece : c.printed)
            EXPECT_NE(run.output.find(piece), std::string::npos) << piece << "\n" << run.output;
        for (const std::string& piece : c.logged)
            EXPECT_NE(requests.find(piece), std::string::npos) << piece << "\n" << requests;
        for (const std::string& piece : c.absent)
            EXPECT_EQ(requests.find(piece), std::string::npos) << piece << "\n" << requests;
        EXPECT_EQ(run.output.find("Unexpected error"), std::string::npos) << run.output;
    }
}

TEST_F(VersionBranch, AnUnreadableInitialDirectoryEndsTheSessionBeforeAnyPrompt)
{
    StartPeer("--fault realpath-fails");
    const Outcome run = Dravo(Commands("pwd"));
    EXPECT_EQ(run.status, 203) << run.output;
    EXPECT_NE(run.output.find("ERROR: Error getting inital remote working directory: No such file"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("sftp>"), std::string::npos) << run.output;
}

} // namespace
