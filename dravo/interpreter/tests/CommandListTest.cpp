// dravo's command lists (-cmd, -ce), redirected input and the file and directory commands against
// sshd with its SFTP server: the trees they leave, the exit codes and the lines they print.
#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <vector>

namespace {

using namespace interpretertest;

class CommandList : public DravoRun {};

TEST_F(CommandList, RemoteAndLocalCommandsLeaveTheirTrees)
{
    // One file for each kind of command: a.txt for the link and the mode, old.txt for the rename,
    // and two .tmp files for the mask.
    RemoteFile("a.txt", "a");
    RemoteFile("old.txt", "o");
    RemoteFile("x.tmp", "x");
    RemoteFile("y.tmp", "y");
    // The files are made by the test's own user, so the tree is handed to the user of the SFTP
    // session, who could not change it otherwise.
    Shell("mkdir -p " + Remote() + "/sub/deeper && echo b > " + Remote() + "/sub/deeper/b.txt && chown -R " +
          SshTest::kSshdUser + " " + Remote());
    Shell("cd " + local.Path() + " && touch f1.tmp f2.tmp keep.txt && mkdir -p d/e && touch d/e/x d/y");
    // The order matters: ls *.tmp needs the files that rm *.tmp then removes, and y must exist
    // before rmdir y. The quoted name checks that a blank does not split the parameter, and cd..
    // with cd r leaves the directory and comes back.
    const std::string list = "cd " + Remote() + "; mkdir y; mkdir \"y z\"; rename old.txt new.txt; "
                             "symlink a.txt ln; chmod 600 a.txt; ls *.tmp; rm *.tmp; ls -s; rm sub -s; rmdir y; "
                             "cd..; cd r; lmkdir m; lrm *.tmp; lrename keep.txt kept.txt; lrm d -s; pwd; lpwd; version";
    const Outcome run = Dravo(Commands(list));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Exists(Remote() + "/y z"));
    EXPECT_FALSE(Exists(Remote() + "/y"));
    EXPECT_TRUE(Exists(Remote() + "/new.txt"));
    EXPECT_FALSE(Exists(Remote() + "/old.txt"));
    EXPECT_TRUE(IsLink(Remote() + "/ln"));
    EXPECT_EQ(Shell("stat -c %a " + Remote() + "/a.txt"), "600\n");
    EXPECT_FALSE(Exists(Remote() + "/sub"));
    EXPECT_FALSE(Exists(Remote() + "/x.tmp"));
    EXPECT_FALSE(Exists(Remote() + "/y.tmp"));
    EXPECT_TRUE(Exists(local.File("m")));
    EXPECT_FALSE(Exists(local.File("f1.tmp")));
    EXPECT_FALSE(Exists(local.File("f2.tmp")));
    EXPECT_TRUE(Exists(local.File("kept.txt")));
    EXPECT_FALSE(Exists(local.File("d")));
    // Each piece is looked for anywhere in the output, so this checks the wording and not the
    // order.
    for (const std::string& line : std::vector<std::string>{
             "sftp> mkdir \"y z\"\n", "creating remote directory " + Remote() + "/y z",
          "listing remote directory " + Remote() + "/sub/deeper", "removing remote directory " + Remote() + "/sub",
          "Remote working directory: " + remote.Path() + "\n", "Remote working directory: " + Remote() + "\n",
          "renaming remote path " + Remote() + "/old.txt\n to " + Remote() + "/new.txt",
          "creating symbolic link " + Remote() + "/ln\n for " + Remote() + "/a.txt",
          "Local working directory: " + local.Path() + "\n", "removing local file " + local.File("f1.tmp"),
          "removing local directory " + local.File("d/e"), "Using SFTP version 3.\n",
             "removing remote file " + Remote() + "/x.tmp"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    // The commands would still leave most of the tree right if one of them complained, so the
    // whole output must be free of warnings.
    EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
    // Directories go after the directories below them, the start directory last.
    EXPECT_LT(run.output.find("removing local directory " + local.File("d/e")),
              run.output.find("removing local directory " + local.File("d") + " "));
}

// The shell sees 8 bits: the 1st to 24th failed command as 232 to 255, every later one as 255,
// never 0 (1024) or the codes of other stages (1025 and on: 1, 2, ...).
TEST_F(CommandList, EveryFailedCommandOfAListGivesAFailingStatus)
{
    // A failing command n gives 999 + n, of which the shell keeps the low 8 bits: 1000 becomes 232
    // and 1023 becomes 255. Command 25 would give 1024, which the shell would show as 0, a
    // success, and command 300 would give 1299, shown as 19.
    const struct {
        int failing; // the command's number in the list
        int status;
    } cases[] = {{1, 232}, {24, 255}, {25, 255}, {300, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        std::string list;
        for (int n = 1; n < c.failing; ++n)
            list += "pwd;";
        // EXIT in capitals is not a known command and so fails reliably. The pwd after it must not
        // run, which the count below shows.
        const Outcome run = Dravo(Commands(list + "EXIT;pwd"));
        EXPECT_EQ(run.status, c.status) << run.output;
        int ran = 0;
        // Counts the lines that pwd printed; each search starts one character after the last hit.
        for (size_t at = run.output.find("Remote working directory: "); at != std::string::npos;
             at = run.output.find("Remote working directory: ", at + 1))
            ++ran;
        EXPECT_EQ(ran, c.failing - 1) << "the commands before the failing one ran, none after it";
        EXPECT_NE(run.output.find("Session terminated on user's request."), std::string::npos) << run.output;
    }
}

TEST_F(CommandList, TheFirstFailureSetsTheExitCodeAndStopsTheListUnlessContinued)
{
    const std::string third = Remote() + "/third";
    // 1001 stands for a failure of the second command. In the last case the third fails as well,
    // since the parent of x is missing, yet the code stays that of the first failure.
    const struct {
        const char* what;
        std::string arguments;
        int code;
        // Judged by whether the directory exists afterwards, so it is false in the last case
        // although the third command was tried.
        bool thirdRan;
    } cases[] = {
        {"all succeed", Commands("pwd; pwd; mkdir " + third), 0, true},
        {"second fails", Commands("pwd; cd /nonexistent; mkdir " + third), 1001, false},
        {"-ce, second fails", Commands("pwd; EXIT; mkdir " + third) + " -ce", 1001, true},
        {"-ce, second and third fail", Commands("pwd; EXIT; mkdir " + third + "/x") + " -ce", 1001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case creates the directory. Left in place, it would make the later checks
        // meaningless and the mkdir of the third case fail.
        testsupport::RemoveTempTree(third);
        const Outcome run = Dravo(c.arguments);
        // The expected code is brought into the shell's 8 bits first: 1001 arrives as 233.
        EXPECT_EQ(run.status, ShellStatus(c.code)) << run.output;
        EXPECT_EQ(Exists(third), c.thirdRan) << run.output;
        EXPECT_NE(run.output.find("Session terminated on user's request."), std::string::npos) << run.output;
    }
}

} // namespace
