// Share modes: clashes between handles of this process and with a child process.
#include "file_test_support.h"

#include <atomic>
#include <barrier>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

constexpr DWORD kRead = GENERIC_READ;
constexpr DWORD kWrite = GENERIC_WRITE;
constexpr DWORD kShareRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Describes two opens of one file, the second made while the first handle is still open, and
// whether the second must fail.
struct ShareCase {
    const char* name;
    DWORD firstAccess, firstShare;
    DWORD secondAccess, secondShare;
    bool clashes;
};

// The check runs both ways: each open's access must be shared by the other.
// ReaderDenyingWriteAfterWriter clashes although the first open shares everything the second asks
// for, because the second does not share the write access already held. An open for attributes
// alone takes no part, so it succeeds beside a handle that shares nothing, in either order.
const ShareCase kShareCases[] = {
    {"ReadersSharingRead", kRead, FILE_SHARE_READ, kRead, FILE_SHARE_READ, false},
    {"WriterAfterReaderDenyingWrite", kRead, FILE_SHARE_READ, kWrite, kShareRW, true},
    {"WriterAfterReaderSharingWrite", kRead, kShareRW, kWrite, FILE_SHARE_READ, false},
    {"ReaderDenyingWriteAfterWriter", kWrite, kShareRW, kRead, FILE_SHARE_READ, true},
    {"ReaderAfterExclusiveReader", kRead, 0, kRead, kShareAll, true},
    {"ExclusiveReaderAfterReader", kRead, kShareAll, kRead, 0, true},
    {"WritersSharingWrite", kWrite, FILE_SHARE_WRITE, kWrite, FILE_SHARE_WRITE, false},
    {"DeleteAfterOpenDenyingDelete", kRead, kShareRW, DELETE, kShareAll, true},
    {"DeleteAfterOpenSharingDelete", kRead, kShareAll, DELETE, kShareAll, false},
    {"AttributesOnlyAfterExclusive", kRead | kWrite, 0, FILE_READ_ATTRIBUTES, 0, false},
    {"ExclusiveAfterAttributesOnly", FILE_READ_ATTRIBUTES, 0, kRead | kWrite, 0, false},
};

class ShareModes : public FileTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareModes, SecondOpenClashesOrNot)
{
    const auto& c = GetParam();
    WriteText("f", "content");
    HandleCloser first(Open("f", c.firstAccess, c.firstShare, OPEN_EXISTING));
    ASSERT_NE(first.Get(), INVALID_HANDLE_VALUE);
    HandleCloser second(Open("f", c.secondAccess, c.secondShare, OPEN_EXISTING));
    // A single comparison covers both outcomes: a missing clash fails the test just as an
    // unexpected one does.
    EXPECT_EQ(second.Get() == INVALID_HANDLE_VALUE, c.clashes);
    if (c.clashes) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShareModes, ::testing::ValuesIn(kShareCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, ClashingCreateLeavesContentAndClosingEndsTheClaim)
{
    WriteText("f", "content");
    // A bare handle, because closing it is one of the steps under test.
    HANDLE holder = Open("f", kRead, 0, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS would empty the file, so the share check has to come before any truncation;
    // the content read below proves it.
    EXPECT_EQ(Open("f", kWrite, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadText("f"), "content");
    ASSERT_TRUE(CloseHandle(holder));
    // The same call that was refused above now succeeds and empties the file, since closing the
    // holder ended its claim.
    HandleCloser again(Open("f", kWrite, 0, CREATE_ALWAYS));
    EXPECT_NE(again.Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadText("f"), "");
}

TEST_F(FileTest, DeleteAndMoveRespectSharedDelete)
{
    WriteText("f", "x");
    {
        // Deletion is not shared, so the name can be neither removed nor moved away.
        HandleCloser open(Open("f", kRead, kShareRW, OPEN_EXISTING));
        EXPECT_FALSE(DeleteFileA(Path("f").c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(MoveFileA(Path("f").c_str(), Path("g").c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        WriteText("h", "y");
        // Here the open file is the destination, and replacing it would delete it, so the holder
        // blocks this as well.
        EXPECT_FALSE(MoveFileExA(Path("h").c_str(), Path("f").c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // The handle stays open through both calls. After the move the file is known as g, and
    // deleting it under that name is still allowed.
    HandleCloser open(Open("f", kRead, kShareAll, OPEN_EXISTING));
    EXPECT_TRUE(MoveFileA(Path("f").c_str(), Path("g").c_str()));
    EXPECT_TRUE(DeleteFileA(Path("g").c_str()));
}

TEST_F(FileTest, RacingExclusiveOpensLetExactlyOneIn)
{
    WriteText("f", "x");
    constexpr int kThreads = 8;
    // The first barrier lets the threads open at about the same time. The second keeps the
    // winner's handle open until all have tried; without it the winner could close early and let
    // another thread in, making opened 2.
    std::barrier start(kThreads), attempted(kThreads);
    std::atomic<int> opened{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            HandleCloser file(Open("f", kRead | kWrite, 0, OPEN_EXISTING));
            // An open that fails with some other error is counted in neither total, so the sums at
            // the end expose it.
            if (file.Get() != INVALID_HANDLE_VALUE)
                ++opened;
            else if (GetLastError() == ERROR_SHARING_VIOLATION)
                ++refused;
            attempted.arrive_and_wait(); // the winner holds its handle until everyone has tried
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(refused, kThreads - 1);
}

// The child reports GetLastError of its open as its exit status (0 for success).
int ChildOpenStatus(const std::string& path, DWORD access, DWORD share)
{
    // The child leaves through _exit, which skips exit handlers and the flushing of output buffers
    // copied from the parent. An exit status carries only eight bits; ERROR_SHARING_VIOLATION is
    // 32 and fits. A child that did not exit normally gives -1, which matches no expected value.
    pid_t child = fork();
    if (child == 0) {
        HANDLE file = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
        _exit(file == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FileTest, ShareModesHoldAgainstAnotherProcess)
{
    WriteText("f", "x");
    {
        // The block closes the handle before the second child is started, so the same open is seen
        // first refused and then allowed.
        HandleCloser exclusive(Open("f", kRead, 0, OPEN_EXISTING));
        ASSERT_NE(exclusive.Get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(ChildOpenStatus(Path("f"), kRead, kShareAll), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(ChildOpenStatus(Path("f"), kRead, kShareAll), 0);
}

TEST_F(FileTest, AnotherProcessHoldingTheFileBlocksThisOne)
{
    WriteText("f", "x");
    // ready carries the child's report to the parent, and release carries the parent's permission
    // to finish back to the child.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        // The child holds the file without sharing while it waits for a byte on release. It never
        // closes the handle itself, so its claim has to end with the process.
        HANDLE file = CreateFileA(Path("f").c_str(), kRead | kWrite, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        char byte = file == INVALID_HANDLE_VALUE ? 'n' : 'y';
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child has tried its open; without this wait the parent could get to the
    // file first.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(Open("f", kRead, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA(Path("f").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    (void)!write(release[1], &byte, 1);
    // The child must be gone before the last open, because its claim lasts until it exits.
    waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
    HandleCloser after(Open("f", kRead, kShareAll, OPEN_EXISTING));
    EXPECT_NE(after.Get(), INVALID_HANDLE_VALUE);
}

} // namespace
