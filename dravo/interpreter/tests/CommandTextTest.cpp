// What commands print: the refusals of arguments, the failure texts of remote and local
// operations, help, the shell lines of a command list, and redirected input.
#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <vector>

namespace {

using namespace interpretertest;

class CommandText : public DravoRun {};

// One command of the list. Its position in the table is also its number in the list, from which
// the exit code is computed.
struct TextCase {
    std::string command;
    std::string expected; // a piece of what the command prints
    // Used only to find the first failing command, since the run as a whole has a single exit
    // code.
    bool fails;
};

TEST_F(CommandText, EachCommandPrintsItsLineOrFailure)
{
    RemoteFile("a.txt", "a");
    // A directory owned by the session's user, so that rm sub fails because it is a directory and
    // not for lack of rights.
    Shell("mkdir " + Remote() + "/sub && chown " + SshTest::kSshdUser + " " + Remote() + "/sub");
    const std::string r = Remote();
    // All cases run in one session, so their order counts. The first cd sets the directory for the
    // relative names after it, and the failing cd and lcd must leave both working directories
    // unchanged for the later cases.
    const std::vector<TextCase> cases = {
        {"cd " + r, "Remote working directory: " + r + "\n", false},
        {"pwd x", "Warning: Invalid command option: x.", true},
        {"pwd -l", "Warning: Invalid command parameter: -l.", true},
        {"cd.. x", "Warning: Invalid command option: x.", true},
        {"EXIT", "Warning: Invalid command: EXIT.", true},
        {"mkdir", "Warning: Missing 'remote-path'.", true},
        {"lcd", "Warning: Missing 'local-path'.", true},
        {"rename a.txt", "Warning: Missing 'remote-new-path'.", true},
        {"symlink", "Warning: Missing 'remote-target-path'.", true},
        {"chmod 0x7 a.txt", "Warning: Invalid 'mode'. An octal numeric 'mode' argument must be supplied.", true},
        {"chmod 8 a.txt", "Warning: Invalid 'mode'. An octal numeric 'mode' argument must be supplied.", true},
        {"chown someone a.txt", "Warning: Invalid 'owner-id'. A numeric 'owner-id' argument must be supplied.",
         true},
        {"chgrp", "Warning: Missing 'group-id'.", true},
        {"cd a.txt", "Warning: Error opening remote directory: ", true},
        {"cd nothing/deeper", "Warning: Error converting remote path to absolute path: ", true},
        {"rm sub", "removing remote file " + r + "/sub\n Warning: Error removing remote file: ", true},
        {"rmdir nothing",
         "removing remote directory " + r + "/nothing\n Warning: Error removing remote directory: No such file. Extended",
         true},
        {"rename nothing other", "Warning: Renaming remote file failed: ", true},
        {"lcd /nonexistent", "Warning: Error changing local directory: ", true},
        {"lrmdir /nonexistent", "Warning: Error removing local directory: ", true},
        {"lrename /nonexistent /nonexistent2", "Warning: Renaming local file failed: ", true},
        {"chmod 640 a.txt", "changing remote mode on " + r + "/a.txt", false},
        {"help ren", "USAGE: rename remote-old-path remote-new-path", false},
        {"help chown", "USAGE: chown owner-id remote-path [-s]", false},
        {"help misspelt", "Available commands:", false},
        {"!echo shell-ran", "sftp> !echo shell-ran\nsftp> lls\n", true},
        {"lls", "local-marker", false},
        {"get a.txt nodir/", "  Warning: Opening local file failed: The system cannot find the path specified.", true},
    };
    // Made before the run, so that lls has a name to print.
    Shell("touch " + local.File("local-marker"));
    std::string list;
    for (const TextCase& c : cases)
        list += (list.empty() ? "" : ";") + c.command;
    // With -ce the list goes on after each failure, which lets one run cover all cases.
    const Outcome run = Dravo(Commands(list) + " -ce");
    // Counts from 1, and 0 means none found yet. The second case is the first to fail, so the
    // expected code is 999 + 2 = 1001.
    size_t firstFailure = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].command);
        // Searches the output of the whole run, so a text must be specific enough not to come from
        // another case.
        EXPECT_NE(run.output.find(cases[i].expected), std::string::npos) << run.output;
        if (cases[i].fails && firstFailure == 0)
            firstFailure = i + 1;
    }
    // The echoed command line contains the word too, but after "echo "; only the shell's own
    // output would have it alone on a line.
    EXPECT_EQ(run.output.find("\nshell-ran\n"), std::string::npos) << "a shell line ran in command-list mode";
    EXPECT_EQ(run.status, ShellStatus(static_cast<int>(999 + firstFailure))) << run.output;
    // The printed line alone would not prove the change, so the mode is read back from the
    // server's file.
    EXPECT_EQ(Shell("stat -c %a " + Remote() + "/a.txt"), "640\n");
}

// A failure shows the whole path, however long, and the status's whole text, where a success
// fits the path to the line. Compared without blanks and line ends, which wrapping moves.
TEST_F(CommandText, AFailedActionShowsTheWholePathAndStatus)
{
    // Ninety characters make the path too long for the line, so a fitted path and a whole one look
    // different.
    const std::string missing = Remote() + "/" + std::string(90, 'd');
    const std::string made = Remote() + "/" + std::string(90, 'k');
    // Only this directory exists: the first rmdir fails and the second succeeds, which gives both
    // forms of the line in one run.
    Shell("mkdir " + made);
    const Outcome run = Dravo(Commands("rmdir " + missing + ";rmdir " + made) + " -ce");
    const auto squeezed = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
        return text;
    };
    EXPECT_NE(squeezed(run.output).find(squeezed("removing remote directory " + missing +
                                                 " Warning: Error removing remote directory: No such file. Extended "
                                                 "information: No such file")),
              std::string::npos)
        << run.output;
    // The dots follow the label directly: the fitted path loses its beginning and keeps its end.
    EXPECT_NE(run.output.find("removing remote directory ..."), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(made));
    // The first command of the list failed, which gives 999 + 1 = 1000.
    EXPECT_EQ(run.status, ShellStatus(1000)) << run.output;
}

TEST_F(CommandText, RedirectedInputRunsToItsEndWithoutAnExitCode)
{
    const std::string input = output.File("input");
    // The failing line stands in the middle, so the directory made by the last line shows that the
    // input was read on to its end.
    WriteFile(input, "pwd\nEXIT\nmkdir " + Remote() + "/made\n");
    const Outcome run = Dravo("", input);
    // The same failure in a command list would give 1001; with redirected input the status stays
    // 0.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Exists(Remote() + "/made"));
    EXPECT_NE(run.output.find("Warning: Invalid command: EXIT."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Session terminated on user's request."), std::string::npos) << run.output;
}

TEST_F(CommandText, LocalRemovalRemovesLinksAndNeverEntersThem)
{
    // A link inside the tree to a directory outside it: the link goes, the outside stays.
    const std::string outside = output.File("outside");
    // Lies outside the local working directory, so its files can only be reached through the
    // links.
    Shell("mkdir -p " + outside + "/deep && touch " + outside + "/precious " + outside + "/deep/file");
    // One link is met deep inside the walk and the other is named on the command line itself, two
    // different ways into the same outside directory.
    Shell("mkdir -p " + local.File("tree/sub") + " && touch " + local.File("tree/f") + " " + local.File("tree/sub/g") +
          " && ln -s " + outside + " " + local.File("tree/sub/link") + " && ln -s " + outside + " " +
          local.File("toplink"));
    // The second command asks for a recursive removal of a link, which must still take away the
    // link alone.
    const Outcome run = Dravo(Commands("lrm tree -s; lrm toplink -s"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(Exists(local.File("tree"))) << run.output;
    EXPECT_FALSE(IsLink(local.File("toplink"))) << run.output;
    EXPECT_TRUE(Exists(outside + "/precious")) << run.output;
    EXPECT_TRUE(Exists(outside + "/deep/file")) << run.output;
    // The files outside could also survive because their removal failed, so the link must not even
    // have been listed.
    EXPECT_EQ(run.output.find("listing local directory " + local.File("tree/sub/link")), std::string::npos)
        << run.output;
    // The link points to a directory but is removed as a file, without any descent.
    EXPECT_NE(run.output.find("removing local file " + local.File("tree/sub/link")), std::string::npos)
        << run.output;
}

// A tree holding links to a folder and a file outside it: the recursive changes change the tree,
// not what the links point to, and print nothing for the links.
TEST_F(CommandText, RecursiveChangesLeaveTheLinksOfTheTreeAlone)
{
    const std::string r = Remote();
    const std::string user = SshTest::kSshdUser;
    // The substitution drops the line end that id prints, and printf adds none, so the number can
    // go straight into a command.
    const std::string uid = Shell("printf %s $(id -u " + user + ")");
    const std::string gid = Shell("printf %s $(id -g " + user + ")");
    // The outside folder belongs to the same user, so a change that followed a link would be
    // permitted and would show. Its group is root and its modes are 755 and 644, all different
    // from what the commands set. The -h makes chown change the links themselves and not their
    // targets.
    Shell("mkdir -p " + r + "/tree/sub " + r + "/victim && echo k > " + r + "/victim/keep.txt && echo f > " + r +
          "/tree/file.txt && echo g > " + r + "/tree/sub/g.txt && chown -R " + user + ":" + gid + " " + r +
          " && chown -R " + user + ":root " + r + "/victim && chmod 755 " + r + "/victim && chmod 644 " + r +
          "/victim/keep.txt && ln -s ../victim " + r + "/tree/lnk && ln -s ../victim/keep.txt " + r +
          "/tree/flnk && chown -h " + user + ":" + gid + " " + r + "/tree/lnk " + r + "/tree/flnk");
    // The ids are the user's own, because a user without special rights can't give files away;
    // chown therefore changes nothing and is checked by its printed lines.
    const Outcome run =
        Dravo(Commands("cd " + r + "; chmod 700 tree -s; chgrp " + gid + " tree -s; chown " + uid + " tree -s"));
    EXPECT_EQ(run.status, 0) << run.output;
    // Mode and group are unchanged for both the folder and the file, which covers the link to each
    // of them.
    EXPECT_EQ(Shell("stat -c '%a %G' " + r + "/victim " + r + "/victim/keep.txt"), "755 root\n644 root\n");
    // Proves that the recursion did reach the regular files at both levels, so that the untouched
    // links are not due to a walk that did nothing.
    EXPECT_EQ(Shell("stat -c %a " + r + "/tree/file.txt " + r + "/tree/sub/g.txt"), "700\n700\n");
    for (const char* action : {"mode", "group", "owner"}) {
        SCOPED_TRACE(action);
        // Ends with the slash, so that adding "lnk" does not also match the line of "flnk".
        const std::string line = std::string("changing remote ") + action + " on " + r + "/tree/";
        EXPECT_NE(run.output.find(line + "sub/g.txt"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(line + "lnk"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(line + "flnk"), std::string::npos) << run.output;
    }
}

TEST_F(CommandText, ShellLinesCarryMultiByteTextWhole)
{
    // 60 characters of three bytes each: far more bytes than characters plus the buffer's margin.
    std::string name;
    // Gives 180 bytes for 60 characters, so a buffer sized by characters would be far too small.
    for (int i = 0; i < 60; ++i)
        name += "\xE2\x82\xAC";
    // The plain suffix stands at the very end, where a text cut short would lose it first.
    Shell("touch " + local.File(name + "-end"));
    // Uses lls because a line with "!" is refused in a command list, while lls runs there through
    // the same shell call.
    const Outcome run = Dravo(Commands("lls " + name + "-end"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(name + "-end\n"), std::string::npos) << run.output;
}

} // namespace
