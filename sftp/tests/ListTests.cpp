// The remote listing over the pipe seam: a tree breadth first, skipped directories still
// descended into, an empty directory, failures of the root and of one subdirectory, and an abort
// from the sink that still ends with OnListEnd and a closed handle.
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace SftpTest;

namespace {

ListRequest Request(const std::string& directory, bool recursive, bool skipDirectories = false)
{
    ListRequest request;
    request.m_directory = W(directory);
    request.m_recursive = recursive;
    request.m_skipDirectories = skipDirectories;
    return request;
}

// Takes the request by value, so List works on a copy of its own. The recorder is returned as soon
// as List comes back, which relies on the listing being complete by then.
ListRecorder ListWith(SeamSession& s, ListRequest request)
{
    ListRecorder recorder;
    s->List(request, recorder);
    return recorder;
}

// root/a/x, root/a/deep/y, root/b/z, root/top and 120 files in root/many.
void MakeTree(const TempDir& dir)
{
    std::filesystem::create_directories(dir.File("root/a/deep"));
    std::filesystem::create_directories(dir.File("root/b"));
    std::filesystem::create_directories(dir.File("root/many"));
    WriteFile(dir.File("root/a/x"), "x");
    WriteFile(dir.File("root/a/deep/y"), "y");
    WriteFile(dir.File("root/b/z"), "z");
    WriteFile(dir.File("root/top"), "t");
    // With x, y, z and top these files make up the 124 names that the breadth-first test expects;
    // changing the number here means changing it there.
    for (int i = 0; i < 120; ++i)
        WriteFile(dir.File("root/many/f" + std::to_string(i)), "");
}

// Breadth first means that the three directories directly under the root are reported before
// a/deep, although a itself may be listed first. Names are relative to the listed root.
TEST(RemoteListing, ATreeIsListedBreadthFirst)
{
    TempDir dir;
    MakeTree(dir);
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    ListRecorder r = ListWith(s, Request("root", true, true));
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(r.lines.front(), "start");
    EXPECT_EQ(r.lines.back(), "end");
    std::vector<std::string> dirs;
    for (const std::string& line : r.lines)
        if (line.rfind("dir ", 0) == 0)
            dirs.push_back(line.substr(4));
    std::vector<std::string> firstLevel(dirs.begin(), dirs.begin() + 3);
    // The server returns entries in no fixed order, so the first level is compared sorted; only
    // its place ahead of a/deep is part of the check.
    std::sort(firstLevel.begin(), firstLevel.end());
    EXPECT_EQ(firstLevel, (std::vector<std::string>{"a", "b", "many"}));
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[3], "a/deep");
    std::vector<std::string> names = r.names;
    std::sort(names.begin(), names.end());
    // 120 files in many, plus a/x, a/deep/y, b/z and top. Neither the directories nor the dot
    // entries may add to the count.
    EXPECT_EQ(names.size(), 124u);
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "a/deep/y"));
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "top"));
    EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "a")); // directories skipped
}

// Without the skip flag, directories and the two dot entries are reported like files, and nothing
// below the first level appears. With the flag an empty directory has nothing left to report, so
// start is followed directly by end.
TEST(RemoteListing, APlainListingReportsDotsAndDoesNotDescend)
{
    TempDir dir;
    MakeTree(dir);
    std::filesystem::create_directories(dir.File("empty"));
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    ListRecorder r = ListWith(s, Request("root", false));
    std::vector<std::string> names = r.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b", "many", "top"}));
    ListRecorder empty = ListWith(s, Request("empty", false, true));
    EXPECT_EQ(empty.lines, (std::vector<std::string>{"start", "end"}));
}

TEST(RemoteListing, FailuresOfTheRootAndOfOneSubdirectory)
{
    TempDir dir;
    MakeTree(dir);
    SeamSession server(SftpServer(dir.Path()));
    ASSERT_TRUE(server.Ready());
    ListRecorder missing = ListWith(server, Request("nothing", true));
    // The numbers are the operation, 256 for opening the directory, and the status, 2 for a
    // missing file. The end is reported after a failure of the root too, so a sink can rely on it
    // for its cleanup.
    EXPECT_EQ(missing.lines, (std::vector<std::string>{"start", "failure 256 2", "end"}));
    EXPECT_EQ(Narrow(missing.failures[0].text).rfind("No such file.", 0), 0u);

    // This peer refuses to open the directory a while the rest of the tree stays readable, so the
    // failure falls in the middle of a listing.
    SeamSession peer(ScriptedPeer(dir.Path(), {"--version", "3", "--deny-opendir", "a"}));
    ASSERT_TRUE(peer.Ready());
    ListRecorder r = ListWith(peer, Request("root", true, true));
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].operation, SFTP::OpOpenRemoteDir);
    EXPECT_EQ(Narrow(r.failures[0].directory), "root/a");
    EXPECT_NE(std::find(r.names.begin(), r.names.end(), "b/z"), r.names.end()); // listed after the failure
    // A failed subdirectory is reported and passed over; only its own contents are missing, and
    // the listing does not count as aborted.
    EXPECT_FALSE(r.aborted);
}

TEST(RemoteListing, ASinkThatAnswersFalseAbortsAndTheHandleIsClosed)
{
    TempDir dir;
    MakeTree(dir);
    SeamSession s(ScriptedPeer(dir.Path(), {"--log", dir.File("log")}));
    ASSERT_TRUE(s.Ready());
    ListRecorder r;
    // Answers false at the first batch of entries. The batch is still recorded, and the expected
    // lines show that no second one follows it.
    r.hook = [](const std::string& line) { return line != "entries"; };
    ListRequest request = Request("root/many", true);
    s->List(request, r);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start", "entries", "end"}));
    widestring canonical;
    // A round trip before the log is read: a peer that takes requests in order has dealt with the
    // CLOSE by the time it answers this one. It also shows that the session remains usable after
    // an abort.
    ASSERT_EQ(s->RealPath(W("."), canonical, 20000).code, 0u);
    EXPECT_NE(ReadFile(dir.File("log")).find("CLOSE h0"), std::string::npos);
}

TEST(RemoteListing, ALostSessionEndsTheListingAtOnce)
{
    TempDir dir;
    MakeTree(dir);
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    // The session is gone before the listing begins. List must fail at opening the root, with
    // status 6, and not wait for an answer; the sink still gets its start and end.
    s->CloseAll();
    ListRecorder r = ListWith(s, Request("root", true));
    EXPECT_EQ(r.lines, (std::vector<std::string>{"start", "failure 256 6", "end"}));
}

} // namespace
