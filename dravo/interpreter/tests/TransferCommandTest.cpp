// get, put, type and queue run from command lists against sshd with sftp-server: the local and
// remote trees they leave, the refusals of existing files, resume, and the texts and exit codes
// of the switches.
#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <vector>

namespace {

using namespace interpretertest;

class TransferCommands : public DravoRun {
protected:
    std::string Local(const std::string& name) const { return local.File(name); }
    std::string RemotePath(const std::string& name) const { return Remote() + "/" + name; }
};

TEST_F(TransferCommands, ACommandListLeavesTheExpectedTrees)
{
    RemoteFile("a.txt", "alpha\n");
    RemoteFile("b.bin", "beta");
    Shell("mkdir -p " + RemotePath("sub/deep"));
    RemoteFile("sub/c.txt", "gamma");
    RemoteFile("sub/deep/d.txt", "delta");
    WriteFile(Local("a b"), "with a blank");
    Shell("mkdir -p " + Local("ltree/sub") + " " + Local("outside"));
    WriteFile(Local("ltree/x.txt"), "x");
    WriteFile(Local("ltree/sub/y.txt"), "y");
    WriteFile(Local("outside/secret.txt"), "not to be sent");
    // A link to a directory outside the tree is never walked into.
    Shell("ln -s " + Local("outside") + " " + Local("ltree/link"));

    const Outcome run = Dravo(Commands("cd " + Remote() +
                                       "; get *.txt; get sub; get sub copy -s; put \"a b\"; put ltree -s; "
                                       "mkdir up; put ltree/*.txt up"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Local("a.txt")), "alpha\n");
    EXPECT_FALSE(Exists(Local("b.bin")));
    EXPECT_EQ(ReadFile(Local("sub/c.txt")), "gamma");
    EXPECT_FALSE(Exists(Local("sub/deep"))) << "without -s only the directory's own files come";
    EXPECT_EQ(ReadFile(Local("copy/sub/deep/d.txt")), "delta");
    EXPECT_EQ(ReadFile(RemotePath("a b")), "with a blank");
    EXPECT_EQ(ReadFile(RemotePath("ltree/x.txt")), "x");
    EXPECT_EQ(ReadFile(RemotePath("ltree/sub/y.txt")), "y");
    EXPECT_FALSE(Exists(RemotePath("ltree/link"))) << run.output;
    EXPECT_EQ(ReadFile(RemotePath("up/x.txt")), "x");
    EXPECT_FALSE(Exists(RemotePath("up/sub")));
    EXPECT_NE(run.output.find("listing local directory " + Local("ltree/sub") + "\nqueuing file " +
                              Local("ltree/sub/y.txt") + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Press [Esc]"), std::string::npos) << "no hint without a console";
}

// With 3DES, blocks beyond the first window leave encrypted ahead of their turn; AES beside it.
TEST_F(TransferCommands, LargeUploadsArriveWholeWithEachCipher)
{
    std::string content(3 * 1024 * 1024 + 777, '\0');
    uint32_t state = 12345;
    for (char& c : content) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 24);
    }
    WriteFile(Local("big.bin"), content);
    const std::pair<const char*, const char*> kStages[] = {
        {"aes128-cbc", "hmac-sha1"}, {"3des-cbc", "hmac-md5"}, {"3des-cbc", "hmac-sha1-96"}};
    for (const auto& [cipher, mac] : kStages) {
        const std::string name = std::string(cipher) + "-" + mac;
        const Outcome run = Dravo(std::string("-encr=") + cipher + " -mac=" + mac + " " +
                                  Commands("put big.bin " + RemotePath(name)));
        EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
        EXPECT_TRUE(ReadFile(RemotePath(name)) == content) << name;
    }
}

TEST_F(TransferCommands, ExistingFilesAreRefusedUnlessResumedOrOverwritten)
{
    const std::string content(200000, 'r');
    RemoteFile("big.txt", content);
    RemoteFile("small.txt", "new");
    WriteFile(Local("big.txt"), content.substr(0, 70000));
    WriteFile(Local("small.txt"), "old");

    Outcome run = Dravo(Commands("cd " + Remote() + "; get small.txt"));
    EXPECT_EQ(ShellStatus(run.status), ShellStatus(1001)) << run.output;
    EXPECT_NE(run.output.find("Use -r to resume or -o to"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(Local("small.txt")), "old");

    run = Dravo(Commands("cd " + Remote() + "; get big.txt -r; get small.txt -o; put small.txt kept.txt; "
                                            "put small.txt kept.txt"));
    EXPECT_EQ(ShellStatus(run.status), ShellStatus(1004)) << run.output;
    EXPECT_EQ(ReadFile(Local("big.txt")), content) << run.output;
    EXPECT_EQ(ReadFile(Local("small.txt")), "new");
    EXPECT_EQ(ReadFile(RemotePath("kept.txt")), "new");
}

struct SwitchCase {
    const char* commands;   // after "cd <remote>; "
    const char* text;       // a piece of the output
    int exitCode;           // the program's exit code
    const char* localFile;  // a file the run must leave locally, or null
};

TEST_F(TransferCommands, SwitchesAndTheirTexts)
{
    RemoteFile("a.txt", "a");
    const std::vector<SwitchCase> cases = {
        // entry 2 fails: 1001
        {"get", "Warning: Missing 'remote-path'.", 1001, nullptr},
        {"put", "Warning: Missing 'local-path'.", 1001, nullptr},
        {"get a.txt -b -lf", "Warning: More than one transfer mode parameter supplied.", 1001, nullptr},
        // version 3: the version-4 switches and values are unknown tokens
        {"get a.txt -std", "Warning: Invalid command parameter: -std.", 1001, nullptr},
        {"type t", "Warning: Invalid command option: t.", 1001, nullptr},
        {"get a.txt -q", "Warning: Invalid command parameter: -q.", 1001, nullptr},
        {"get a.txt nodir/x.txt", "", 0, "nodir/x.txt"},
        {"type lf; type",
         "Using auto detection (lf) as default transfer mode.\nText files will be uploaded in Unix format with LF as "
         "line delimiter.\n",
         0, nullptr},
        {"type b extra", "Warning: Invalid command option: extra.", 1001, nullptr},
        {"type", "Using binary (b) as default transfer mode.\nFiles will be transferred without conversions.\n", 0,
         nullptr},
        // -bg with a command list still runs in the foreground, so the file is there at the end
        {"get a.txt -bg", "Downloaded 1 bytes", 0, "a.txt"},
        {"get a.txt -bg -fg -o", "Downloaded 1 bytes", 0, "a.txt"},
        // queue is for the prompt only: it fails without a word
        {"queue get", "sftp> queue get\n\nSession terminated", 1001, nullptr},
        {"put nothing*.zz", "listing local directory ", 0, nullptr},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.commands);
        testsupport::EmptyTempTree(local.Path());
        const Outcome run = Dravo(Commands("cd " + Remote() + "; " + c.commands) + " -bg");
        EXPECT_EQ(ShellStatus(run.status), ShellStatus(c.exitCode)) << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << run.output;
        if (c.localFile) {
            EXPECT_TRUE(Exists(Local(c.localFile))) << run.output;
        }
        EXPECT_EQ(run.output.find("queuing file"), std::string::npos) << run.output;
    }
}

} // namespace
