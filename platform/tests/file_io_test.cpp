// Reading, writing, the file pointer, sizes beyond 4 GiB, file types, times and standard handles.
#include "file_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks reading, writing, the file pointer, sizes, times and standard handles on real files,
// pipes and devices. The main fixture creates "f" for reading and writing, and its helpers write,
// move and ask for the position through that one handle. The steps of a test therefore share one
// file pointer, and their order decides the result. The table of pointer moves runs on a fixture
// derived from it, while tests on pipes, devices and standard handles obtain their own handles.
class FileIo : public FileTest {
protected:
    void SetUp() override
    {
        m_file = Open("f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(m_file, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { CloseHandle(m_file); }

    // Writes at the current position and leaves the pointer behind the text. A failed ASSERT here
    // ends only this helper, not the test that called it.
    void WriteAll(const std::string& text)
    {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(m_file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        ASSERT_EQ(written, text.size());
    }

    // Moves by 0 from the current position, which changes nothing but reports where the pointer
    // stands. The 64-bit call keeps 0xFFFFFFFF apart from an error value.
    LONGLONG Position()
    {
        LARGE_INTEGER zero{}, position{};
        EXPECT_TRUE(SetFilePointerEx(m_file, zero, &position, FILE_CURRENT));
        return position.QuadPart;
    }

    // The target may lie past the end of the file; the size tests rely on this before they call
    // SetEndOfFile.
    void MoveTo(LONGLONG position)
    {
        LARGE_INTEGER target{};
        target.QuadPart = position;
        ASSERT_TRUE(SetFilePointerEx(m_file, target, nullptr, FILE_BEGIN));
    }

    HANDLE m_file = INVALID_HANDLE_VALUE;
};

TEST_F(FileIo, WriteReadAndEndOfFile)
{
    WriteAll("hello world");
    // Position 6 is the "w", so a read of up to 32 bytes returns the 5 that remain.
    MoveTo(6);
    char buffer[32] = {};
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(m_file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "world");
    ASSERT_TRUE(ReadFile(m_file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 0u); // the end of the file is a success with nothing read

    // The offset in the OVERLAPPED replaces the file pointer as the start: 3 bytes from 2 are
    // "llo". The pointer then stands at 2 + 3 = 5, not at the 11 where it was.
    OVERLAPPED at{};
    at.Offset = 2;
    ASSERT_TRUE(ReadFile(m_file, buffer, 3, &count, &at));
    EXPECT_EQ(std::string(buffer, count), "llo");
    EXPECT_EQ(Position(), 5);
    // 11 is the file's size. With an OVERLAPPED, a read at the end fails, unlike the plain read
    // above.
    at.Offset = 11;
    EXPECT_FALSE(ReadFile(m_file, buffer, 3, &count, &at));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_EQ(count, 0u);
}

TEST_F(FileIo, SetEndOfFileAndFlush)
{
    WriteAll("0123456789");
    MoveTo(4);
    // Cuts the file at the pointer: of 10 bytes, the 4 before it remain.
    ASSERT_TRUE(SetEndOfFile(m_file));
    EXPECT_TRUE(FlushFileBuffers(m_file));
    EXPECT_EQ(ReadText("f"), "0123");
}

struct PointerCase {
    const char* name;
    LONG low;
    // Decides how the low part is read: alone it is a signed 32-bit distance, with a high part it
    // is the unsigned lower half of a 64-bit one.
    bool withHigh;
    LONG high;
    DWORD method;
    DWORD result;
    DWORD lastError;     // checked when result is INVALID_SET_FILE_POINTER
    LONGLONG positionAfter;
    // Compared only when a high part is passed. After a success it is the upper half of the new
    // position; after a refusal it is the value passed in.
    LONG highAfter;
};

// The file holds 100 bytes and the pointer stands at 10 before each move.
const PointerCase kPointerCases[] = {
    {"Begin", 40, false, 0, FILE_BEGIN, 40, 0, 40, 0},
    {"CurrentBack", -5, false, 0, FILE_CURRENT, 5, 0, 5, 0},
    {"EndBack", -1, false, 0, FILE_END, 99, 0, 99, 0},
    {"PastEnd", 0, true, 0, FILE_END, 100, 0, 100, 0},
    {"NegativeIsRefused", -11, false, 0, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, 10, 0},
    {"LowAloneIsSigned", -1, false, 0, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, 10, 0},
    {"AllOnesLowIsAValidPosition", -1, true, 0, FILE_BEGIN, INVALID_SET_FILE_POINTER, NO_ERROR, 0xFFFFFFFFll, 0},
    {"HighPartMoves", 16, true, 1, FILE_BEGIN, 16, 0, 0x100000010ll, 1},
    {"SignedHighFromEnd", -100, true, -1, FILE_END, 0, 0, 0, 0},
    {"NegativeHighFromEnd", -101, true, -1, FILE_END, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, 10, -1},
    {"UnknownMethod", 0, false, 0, 3, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER, 10, 0},
};

class FilePointer : public FileIo, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(FilePointer, MovesAndReports)
{
    const auto& c = GetParam();
    WriteAll(std::string(100, 'x'));
    MoveTo(10);
    // A copy, because the call writes its result back through the pointer and the row is constant.
    LONG high = c.high;
    // Makes the row at position 0xFFFFFFFF prove that success sets NO_ERROR instead of leaving the
    // old value.
    SetLastError(12345);
    // Low -100 with high -1 joins to the 64-bit value -100, so from the end of 100 bytes it
    // reaches 0. Low -1 with high 0 is 0xFFFFFFFF, a valid position whose low half equals
    // INVALID_SET_FILE_POINTER; only the last error tells it from a failure.
    DWORD result = SetFilePointer(m_file, c.low, c.withHigh ? &high : nullptr, c.method);
    EXPECT_EQ(result, c.result);
    if (result == INVALID_SET_FILE_POINTER) {
        EXPECT_EQ(GetLastError(), c.lastError);
    }
    if (c.withHigh) {
        EXPECT_EQ(high, c.highAfter);
    }
    // A refused move must leave the pointer at 10.
    EXPECT_EQ(Position(), c.positionAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, FilePointer, ::testing::ValuesIn(kPointerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileIo, PositionsBeyond32BitsNeedTheHighPart)
{
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which does not fit in 32 bits. Without a place to return
    // the high part the move is refused and the pointer stays.
    MoveTo(0xFFFFFFF0ll);
    EXPECT_EQ(SetFilePointer(m_file, 0x20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Position(), 0xFFFFFFF0ll);
}

TEST_F(FileIo, SizesBeyond4GiB)
{
    constexpr LONGLONG kSize = 5ll << 30; // sparse
    MoveTo(kSize);
    ASSERT_TRUE(SetEndOfFile(m_file));
    DWORD high = 0;
    // 5 GiB is 4 GiB + 1 GiB, hence a high part of 1 and a low part of 2 to the power 30.
    EXPECT_EQ(GetFileSize(m_file, &high), static_cast<DWORD>(1u << 30));
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(GetFileSize(m_file, nullptr), static_cast<DWORD>(1u << 30)); // the low part alone
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(m_file, &size));
    EXPECT_EQ(size.QuadPart, kSize);

    // The low part of this size equals INVALID_FILE_SIZE, so NO_ERROR is the caller's only sign
    // that the size is real.
    MoveTo(0xFFFFFFFFll);
    ASSERT_TRUE(SetEndOfFile(m_file));
    SetLastError(12345);
    EXPECT_EQ(GetFileSize(m_file, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(high, 0u);
}

TEST(FileSize, InvalidHandles)
{
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SetFilePointer(nullptr, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FileWrite, FullDiskFailsWithDiskFull)
{
    // On Linux each write to /dev/full fails for lack of space, so the error can be tested without
    // filling a disk.
    HandleCloser full(CreateFileA("/dev/full", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(full.Get(), INVALID_HANDLE_VALUE);
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(full.Get(), "data", 4, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 0u);
}

TEST_F(FileTest, FileTypes)
{
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        // The directory row needs the backup flag, without which a directory does not open.
        DWORD flags;
        DWORD type;
    } cases[] = {
        {Path("fifo"), 0, FILE_TYPE_PIPE},
        {"/dev/null", 0, FILE_TYPE_CHAR},
        {m_dir.Path(), FILE_FLAG_BACKUP_SEMANTICS, FILE_TYPE_DISK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both directions are asked for because a FIFO opened for reading alone can wait for a
        // writer, and this test has none.
        HandleCloser file(CreateFileA(c.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, c.flags, nullptr));
        ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(file.Get()), c.type);
    }
}

// A pipe whose other end is held by a plain descriptor, so the test can close that end.
class FifoTest : public FileTest {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0); }
};

TEST_F(FifoTest, ReadAfterTheLastWriterClosedIsABrokenPipe)
{
    // On Linux O_RDWR opens a FIFO without waiting for another end, and it gives the reader below
    // a writer to find.
    int writer = open(Path("fifo").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    HandleCloser reader(Open("fifo", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    ASSERT_NE(reader.Get(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(write(writer, "ab", 2), 2);
    close(writer);
    char buffer[8];
    DWORD count = 0;
    // Bytes written before the close are still delivered; the end shows only once they are read.
    ASSERT_TRUE(ReadFile(reader.Get(), buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 2u);
    // The end of a file is a success with 0 bytes, but a pipe whose writers are gone reports a
    // failure.
    EXPECT_FALSE(ReadFile(reader.Get(), buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_EQ(count, 0u);
}

TEST_F(FifoTest, WriteAfterTheReaderClosedFailsInsteadOfEndingTheProcess)
{
    // O_NONBLOCK lets this open return at once although there is no writer yet. The write handle
    // can then open because a reader exists.
    int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HandleCloser writer(Open("fifo", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    ASSERT_NE(writer.Get(), INVALID_HANDLE_VALUE);
    close(reader);
    DWORD written = 99;
    // Writing to a pipe without readers raises SIGPIPE, which by default ends the process. The
    // call must return ERROR_NO_DATA instead.
    EXPECT_FALSE(WriteFile(writer.Get(), "data", 4, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
    EXPECT_EQ(written, 0u);
}

FILETIME Filetime(ULONGLONG ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }
// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
ULONGLONG Ticks(const FILETIME& time) { return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

TEST_F(FileIo, TimesRoundTripAndMatchTheSystemClock)
{
    // FILETIME counts units of 100 ns from 1601; this is 1970-01-01 in those units, and one second
    // is 10,000,000 of them.
    constexpr ULONGLONG kUnixEpoch = 116444736000000000ull;
    constexpr ULONGLONG kAccess = kUnixEpoch + 1'577'934'245ull * 10'000'000 + 1'234'567; // 2020-01-02 03:04:05.1234567
    constexpr ULONGLONG kWrite = kUnixEpoch + 10'000'000;                                 // 1970-01-01 00:00:01
    FILETIME access = Filetime(kAccess), write = Filetime(kWrite);
    ASSERT_TRUE(SetFileTime(m_file, nullptr, &access, &write));
    struct stat st {};
    ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1);
    EXPECT_EQ(st.st_atime, 1'577'934'245);
    // The fraction of 1,234,567 units of 100 ns is 123,456,700 ns, so no digit is lost on the way
    // to the file system.
    EXPECT_EQ(st.st_atim.tv_nsec, 123'456'700);

    FILETIME zero{}, created{}, readAccess{}, readWrite{};
    ASSERT_TRUE(SetFileTime(m_file, &zero, &zero, nullptr)); // zero and null change nothing
    ASSERT_TRUE(GetFileTime(m_file, &created, &readAccess, &readWrite));
    EXPECT_EQ(Ticks(readAccess), kAccess);
    EXPECT_EQ(Ticks(readWrite), kWrite);
    // The creation time was not set by the test, so only a lower bound can be checked.
    EXPECT_GT(Ticks(created), kUnixEpoch);
}

TEST_F(FileTest, SetFileTimeNeedsWriteAttributes)
{
    WriteText("f", "x");
    HandleCloser reader(Open("f", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    // The time itself is valid, so the refusal comes from the handle's read-only access.
    FILETIME time = Filetime(116444736000000000ull);
    EXPECT_FALSE(SetFileTime(reader.Get(), nullptr, nullptr, &time));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(StdHandles, AreStableFileHandlesAndCanBeReplaced)
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    // Asking again must give the same handle, not a new one for each call.
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), output);
    EXPECT_NE(GetFileType(output), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
    DWORD written = 0;
    // A write of zero bytes tries the handle without adding to the test run's output.
    EXPECT_TRUE(WriteFile(output, "", 0, &written, nullptr));

    EXPECT_EQ(GetStdHandle(0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // Standard handles belong to the whole process, so the previous one is kept and put back for
    // the tests that follow.
    ASSERT_TRUE(SetStdHandle(STD_ERROR_HANDLE, output));
    // EXPECT, not ASSERT, so a mismatch here does not skip the restoring call below.
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), output);
    ASSERT_TRUE(SetStdHandle(STD_ERROR_HANDLE, error));
}

} // namespace
