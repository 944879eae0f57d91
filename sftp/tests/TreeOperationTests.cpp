// Recursive remote operations on temporary trees through sftp-server and the scripted peer: the
// resulting tree and the order of the action lines, the case-insensitive fallback, mode changes,
// and downloads that refuse names which cannot be local file names.
#include "sftp/RemoteTreeOperation.h"
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using namespace SftpTest;

namespace {

// Exercises remote tree operations against real directories and checks what they report. Each test
// builds a temporary tree, opens a session on it and passes an operation to a listing, which
// drives the operation as entries arrive. The operation reports back through the host, which does
// no work itself and only keeps each call as plain text or a count. The tests then compare those
// records, and where files should change, the disk as well. A host shared by two operations
// accumulates the records of both.
class FakeHost : public RemoteOperationHost {
public:
    void RecordCommandFailure() override { ++failures; }
    void RunRemoteAction(const widestring& action, const widestring&, const widestring& path,
                         const SFTP::SftpStatus& status, bool) override
    {
        // Code 0 is the SFTP success status, so a removed file reads "OK removing remote file
        // d/README.txt" and any other code gives a "FAILED" line.
        actions.push_back((status.code == 0 ? "OK " : "FAILED ") + Narrow(action) + " " + Narrow(path));
    }
    void WriteColored(const widestring& text, const ColourMap&) override { output += Narrow(text); }
    int32_t ConsoleWidth() override { return 80; }
    bool IsInteractive() override { return false; }
    // Nothing is transferred here, so the local target of a queued download need not exist.
    void QueueDownload(const TransferSettings& settings, bool background) override
    {
        queued.push_back(Narrow(settings.m_remotePath) + " -> " + Narrow(settings.m_localPath) +
                         (background ? " (bg)" : ""));
    }
    int failures = 0;
    std::vector<std::string> actions;
    std::vector<std::string> queued;
    std::string output;
};

// Gives four files on three levels and three directories below t. File names are distinct, so a
// mask can single one out: "three" is the only five-letter name and "four" the only one starting
// with f.
void MakeSampleTree(const TempDir& dir)
{
    std::filesystem::create_directories(dir.File("t/a/deep"));
    std::filesystem::create_directories(dir.File("t/b"));
    WriteFile(dir.File("t/one"), "1");
    WriteFile(dir.File("t/a/two"), "2");
    WriteFile(dir.File("t/a/deep/three"), "3");
    WriteFile(dir.File("t/b/four"), "4");
}

// The name mask belongs to the operation; the request carries only the directory and the recursion
// flag.
void ListTreeWith(SeamSession& s, SFTP::ListInterface& operation, const std::string& directory, bool recursive)
{
    ListRequest request;
    request.m_directory = W(directory);
    request.m_recursive = recursive;
    s->List(request, operation);
}

TEST(TreeOperations, RecursiveRemoveTakesFilesInListingOrderThenDirectoriesChildrenFirst)
{
    TempDir dir;
    MakeSampleTree(dir);
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    FakeHost host;
    RemoteRemoveOperation remove(widestring(), host);
    ListTreeWith(s, remove, "t", true);
    EXPECT_EQ(host.failures, 0);
    // The starting directory must survive: is_empty throws if t itself is gone.
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("t")));
    // every file line comes before the directory lines; a/deep goes before a
    std::vector<std::string> directories;
    size_t files = 0;
    for (const std::string& line : host.actions) {
        if (line.find("removing remote directory") != std::string::npos)
            directories.push_back(line.substr(line.rfind(' ') + 1));
        else
            EXPECT_TRUE(directories.empty()) << line;
        // The comparison adds 1 or 0, so directory lines leave the count alone.
        files += line.find("removing remote file") != std::string::npos;
    }
    EXPECT_EQ(files, 4u);
    // Stops the test here on a wrong count, since back() below needs a non-empty vector.
    ASSERT_EQ(directories.size(), 3u);
    // One slash means a direct child of t. Either t/a or t/b may be listed first, so both are
    // accepted, while t/a/deep with two slashes is not.
    EXPECT_EQ(std::count(directories.back().begin(), directories.back().end(), '/'), 1); // met first, removed last
    // Compares positions: for t/a/deep, t/b, t/a this is 0 < 2.
    EXPECT_LT(std::find(directories.begin(), directories.end(), "t/a/deep") - directories.begin(),
              std::find(directories.begin(), directories.end(), "t/a") - directories.begin());
    EXPECT_NE(host.output.find("listing remote directory t\n"), std::string::npos);
}

TEST(TreeOperations, AMaskInAnotherCaseIsVerifiedAndDroppedWhenTheServerDoesNotKnowIt)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("d"));
    WriteFile(dir.File("d/README.txt"), "r");
    WriteFile(dir.File("d/other"), "o");
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    FakeHost host;
    RemoteRemoveOperation remove(W("Readme.TXT"), host); // the LSTAT of d/Readme.TXT answers status 2
    ListTreeWith(s, remove, "d", false);
    // Also guarantees that the exact comparison after the second removal sees only that
    // operation's lines.
    EXPECT_TRUE(host.actions.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.File("d/README.txt")));
    RemoteRemoveOperation exact(W("*.txt"), host);
    ListTreeWith(s, exact, "d", false);
    EXPECT_EQ(host.actions, std::vector<std::string>{"OK removing remote file d/README.txt"});
    EXPECT_TRUE(std::filesystem::exists(dir.File("d/other")));
}

TEST(TreeOperations, RecursiveChmodChangesEveryFileAndListShowsLongNames)
{
    TempDir dir;
    MakeSampleTree(dir);
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    FakeHost host;
    SFTP::FileAttributes mode;
    mode.hasPermissions = true;
    mode.permissions = 0600;
    RemoteChmodOperation chmod(W("?????"), host, mode); // five-letter names
    ListTreeWith(s, chmod, "t", true);
    // The exact list also proves that no directory and no other file was touched.
    EXPECT_EQ(host.actions, std::vector<std::string>{"OK changing remote mode on t/a/deep/three"});
    struct stat st {};
    stat((dir.File("t/a/deep/three")).c_str(), &st);
    // The mask strips the file type bits, so a regular file's 0100600 compares as 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    RemoteListOperation list(W("f*"), host);
    ListTreeWith(s, list, "t", true);
    EXPECT_NE(host.output.find(" four\n"), std::string::npos);
}

TEST(TreeOperations, RecursiveGetQueuesSafeNamesAndRefusesTheOthers)
{
    TempDir dir;
    MakeSampleTree(dir);
    SeamSession s(ScriptedPeer(dir.Path(), {"--version", "3", "--inject-name", "../escape", "--inject-name", "c:x",
                                            "--inject-name", "bad\\name", "--inject-name", std::string("ctl\x01")}));
    ASSERT_TRUE(s.Ready());
    FakeHost host;
    TransferCommandParameters parameters;
    parameters.interpreter = &host;
    parameters.background = true;
    parameters.localTarget = W("/tmp/target");
    RemoteGetOperation get(parameters);
    ListTreeWith(s, get, "", true);
    EXPECT_EQ(host.failures, 4);
    std::vector<std::string> queued = host.queued;
    // Directory order is up to the server, so sorting makes the comparison independent of it.
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (std::vector<std::string>{"t/a/deep/three -> /tmp/target/t/a/deep/three (bg)",
                                                "t/a/two -> /tmp/target/t/a/two (bg)",
                                                "t/b/four -> /tmp/target/t/b/four (bg)", "t/one -> /tmp/target/t/one (bg)"}))
        << host.output;
    EXPECT_TRUE(RemoteGetOperation::IsSafeLocalName(W("plain.txt")));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a:b", "tab\there"})
        EXPECT_FALSE(RemoteGetOperation::IsSafeLocalName(W(bad))) << bad;
    // The explicit length keeps the embedded null and the x after it; without it the string would
    // end at "nul", an acceptable-looking name.
    EXPECT_FALSE(RemoteGetOperation::IsSafeLocalName(widestring(u"nul\0x", 5)));
}

} // namespace
