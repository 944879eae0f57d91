// The commands whose form depends on the SFTP version (rename, symlink, chown, chgrp, help) against
// the scripted SFTP peer run as the SFTP subsystem of sshd, announcing versions 1 to 4. The peer
// serves its root as "/" and logs the requests it gets.
#include "dravo/interpreter/tests/TransferPeer.h"

#include <ostream>
#include <vector>

namespace {

using namespace interpretertest;

// One run of the test: the commands given and the texts looked for afterwards, matched as
// substrings in no particular order.
struct VersionCase {
    int version;
    std::string commands;
    std::vector<std::string> printed; // pieces of the output (the session's start says the version too)
    std::vector<std::string> logged;  // pieces of the peer's request log
    std::vector<std::string> absent;  // pieces neither may hold
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase; without it a failing case would be shown as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "version " << c.version; }

class VersionBranch : public ScriptedPeerRun, public testing::WithParamInterface<VersionCase> {};

// Version 1 refuses both renaming and links, version 2 only links. Version 3 takes a numeric owner
// or group, so "chown name" is turned down, while version 4 sends names: own.grp is split at the
// dot into the owner own and the group grp of one request.
const VersionCase kCases[] = {
    {1,
     "rename t.txt b.txt; ren t.txt b.txt; symlink t.txt l; version",
     {"'rename' is not supported in SFTP version 1.", "'ren' is not supported in SFTP version 1.",
      "'symlink' is not supported in SFTP version 2 or earlier.", "- dravo.\nUsing SFTP version 1."},
     {},
     {"RENAME", "SYMLINK"}},
    {2,
     "rename t.txt b.txt; ln b.txt l; help chown",
     {"renaming remote path /t.txt\n to /b.txt", "'ln' is not supported in SFTP version 2 or earlier.",
      "USAGE: chown owner-id remote-path [-s]"},
     {"RENAME"},
     {"SYMLINK"}},
    {3,
     "symlink t.txt l; chown 4242 t.txt; chown name t.txt; chgrp 77 t.txt",
     {"creating symbolic link /l\n for /t.txt", "changing remote owner on /t.txt",
      "Invalid 'owner-id'. A numeric 'owner-id' argument must be supplied.", "changing remote group on /t.txt"},
     {"SYMLINK", "uid=4242", "gid=77"},
     {}},
    {4,
     "chown own.grp t.txt; chown solo t.txt; chgrp staff t.txt; chown; help chgrp",
     {"changing remote owner on /t.txt", "changing remote group on /t.txt", "Missing 'owner'.",
      "USAGE: chgrp group remote-path [-s]"},
     {"group=b'grp' owner=b'own'", "owner=b'solo'", "group=b'staff'"},
     {}},
};

TEST_P(VersionBranch, CommandsFollowTheNegotiatedVersion)
{
    const VersionCase& c = GetParam();
    // Started here and not in SetUp, as the peer's arguments depend on the case.
    StartPeer("--version " + std::to_string(c.version));
    const Outcome run = Dravo(Commands(c.commands) + " -ce");
    const std::string requests = ReadFile(log);
    for (const std::string& piece : c.printed)
        EXPECT_NE(run.output.find(piece), std::string::npos) << piece << "\n" << run.output;
    for (const std::string& piece : c.logged)
        EXPECT_NE(requests.find(piece), std::string::npos) << piece << "\n" << requests;
    // A command refused for its version must not reach the server, so these are searched for in
    // the request log.
    for (const std::string& piece : c.absent)
        EXPECT_EQ(requests.find(piece), std::string::npos) << piece << "\n" << requests;
    EXPECT_EQ(run.output.find("Unexpected error"), std::string::npos) << run.output;
}

// The version alone makes the test's name, and GoogleTest wants names to be unique, so a second
// case for the same version would need another naming rule.
INSTANTIATE_TEST_SUITE_P(Versions, VersionBranch, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                             return "Version" + std::to_string(info.param.version);
                         });

class InitialDirectory : public ScriptedPeerRun {};

TEST_F(InitialDirectory, AnUnreadableInitialDirectoryEndsTheSessionBeforeAnyPrompt)
{
    // With this fault the starting directory cannot be resolved, so the session has to end with
    // 203 before the prompt at which pwd would be read.
    StartPeer("--fault realpath-fails");
    const Outcome run = Dravo(Commands("pwd"));
    EXPECT_EQ(run.status, 203) << run.output;
    EXPECT_NE(run.output.find("ERROR: Error getting inital remote working directory: No such file"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("sftp>"), std::string::npos) << run.output;
}

} // namespace
