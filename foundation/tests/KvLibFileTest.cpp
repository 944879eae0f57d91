// Files on real files in a scratch directory: reads, writes and positions, sizes, types and
// times, share modes, failed chains in the recording form, short writes, and both path roads.
#include "foundation/KvLibFile.h"

#include "KvLibTestSupport.h"

#include <optional>

namespace {

// The fixture creates files in a scratch directory, and the tests drive them through File, which
// raises FileException on failure, or FileHandle, which records the first failure and skips later
// steps. Data goes through Read and Write, whose optional offset, origin and move flag decide
// where they work and where the file pointer ends up. Other tests cover 64-bit sizes and
// positions, sharing between handles and the lifetime of copies. The last one opens the same file
// by wide, ANSI and narrow paths.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class KvLibFileTest : public ::testing::Test {
protected:
    KvLib::File Create(const std::string& name, const std::string& content = "")
    {
        KvLib::File file(m_dir.WidePath(name), kReadWrite, CREATE_ALWAYS, 0, kShareAll);
        if (!content.empty())
            file.Write(content.data(), static_cast<DWORD>(content.size()));
        // The content was written through this same handle, so without the rewind the first read
        // would start at the end.
        file.Seek(0, 0, FILE_BEGIN);
        return file;
    }

    // The next count bytes read at the file pointer.
    static std::string ReadText(KvLib::File& file, DWORD count)
    {
        std::string text(count, '\0');
        file.Read(text.data(), count);
        // Read replaces count with the number of bytes it got, so near the end of the file the
        // text shrinks to what was there.
        text.resize(count);
        return text;
    }

    ScratchDirectory m_dir;
};

TEST_F(KvLibFileTest, ReadsWritesAndPositions)
{
    KvLib::File file = Create("data", "0123456789");
    EXPECT_EQ(ReadText(file, 4), "0123");

    // A peek: read with move pointer false leaves the pointer where it was.
    std::string peek(3, '\0');
    DWORD count = 3;
    file.Read(peek.data(), count, 0, FILE_CURRENT, false);
    EXPECT_EQ(peek, "456");
    EXPECT_EQ(ReadText(file, 2), "45");

    // A positioned read seeks first; (0, FILE_BEGIN) goes back to the start.
    std::string start(2, '\0');
    count = 2;
    file.Read(start.data(), count, 0, FILE_BEGIN);
    EXPECT_EQ(start, "01");

    // A write with move pointer false overwrites and leaves the pointer.
    file.Write("AB", 2, 8, FILE_BEGIN, false);
    EXPECT_EQ(ReadText(file, 10), "AB") << "the pointer stays where the write began";

    // At the end of the file a read gives 0 bytes and no failure.
    count = 5;
    file.Read(peek.data(), count);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(file.Succeeded());
    EXPECT_EQ(m_dir.ReadBytes("data"), "01234567AB");
}

TEST_F(KvLibFileTest, ReadAllResizesTheBufferToTheBytesRead)
{
    KvLib::File file = Create("data", "abcdef");
    datavect<BYTE> buffer;
    // Larger than the file on purpose: reading from offset 2 of 6 bytes leaves 4, and the buffer
    // must shrink from 64 to that.
    buffer.resize(64);
    file.ReadAll(buffer, 2, FILE_BEGIN);
    ASSERT_EQ(buffer.size(), 4u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "cdef");
}

TEST_F(KvLibFileTest, SizeBeyondFourGigabytesTypeAndTimes)
{
    KvLib::File file = Create("sparse");
    const LONGLONG fiveGigabytes = 5LL << 30;
    // One byte at offset 5368709120 makes the size 5368709121, which does not fit in 32 bits, so
    // GetSize must combine the high and low halves.
    file.Write("x", 1, fiveGigabytes, FILE_BEGIN);
    ULONGLONG size = 0;
    file.GetSize(size);
    EXPECT_EQ(size, static_cast<ULONGLONG>(fiveGigabytes) + 1);

    DWORD type = 0;
    file.GetType(type);
    EXPECT_EQ(type, static_cast<DWORD>(FILE_TYPE_DISK));

    const FILETIME written{0x12345600u, 0x01D00000u};
    const FILETIME accessed{0x22345600u, 0x01D10000u};
    // The order is creation, access, write, as in GetTime below; mixing up the last two would swap
    // the values compared.
    file.SetTime(FILETIME{}, accessed, written);
    FILETIME lastWrite{}, lastAccess{};
    file.GetTime(nullptr, &lastAccess, &lastWrite);
    EXPECT_EQ(lastWrite.dwHighDateTime, written.dwHighDateTime);
    EXPECT_EQ(lastWrite.dwLowDateTime, written.dwLowDateTime);
    // Comparing only the high half allows for a coarsely stored access time: one step of it is
    // 2^32 * 100 ns, about seven minutes.
    EXPECT_EQ(lastAccess.dwHighDateTime, accessed.dwHighDateTime);
}

TEST_F(KvLibFileTest, LowPartOfAllOnesIsAPositionAndASizeNotAFailure)
{
    KvLib::File file = Create("edge");
    // Writing one byte at 0xFFFFFFFE makes the size 0xFFFFFFFF. Its low half equals the value the
    // Win32 size and pointer calls also return on failure, so only the last error can tell the two
    // apart. The seek to 0xFFFFFFFF below meets the same ambiguity.
    file.Seek(0xFFFFFFFEu, 0, FILE_BEGIN);
    file.Write("y", 1);
    ULONGLONG size = 0;
    file.GetSize(size);
    EXPECT_EQ(size, 0xFFFFFFFFull);
    file.Seek(0xFFFFFFFFu, 0, FILE_BEGIN);
    EXPECT_TRUE(file.Succeeded());
    std::string peek(1, '\0');
    DWORD count = 1;
    // Stepping back by 1 from 0xFFFFFFFF lands on the byte just written, which proves that the
    // seek took effect.
    file.Read(peek.data(), count, -1, FILE_CURRENT, false);
    EXPECT_EQ(peek, "y");
}

TEST_F(KvLibFileTest, ClashingShareModesFailTheSecondOpen)
{
    // Shares reading only, so the second open fails because it asks for write access, however
    // generous its own share mode is.
    const KvLib::File first(m_dir.WidePath("locked"), kReadWrite, CREATE_ALWAYS, 0, FILE_SHARE_READ);
    try {
        KvLib::File(m_dir.WidePath("locked"), kReadWrite, OPEN_EXISTING, 0, kShareAll);
        FAIL() << "no exception";
    } catch (const KvLib::FileException& e) {
        EXPECT_EQ(e.FunctionName(), u"CreateFileA()");
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // Readers that let the first one write are let in.
    const KvLib::File reader(m_dir.WidePath("locked"), GENERIC_READ, OPEN_EXISTING, 0, kShareAll);
    EXPECT_TRUE(reader.Succeeded());
}

TEST_F(KvLibFileTest, RecordingChainStopsAtTheFailedOpen)
{
    KvLib::FileHandle file;
    file.Open(m_dir.WidePath("missing"), GENERIC_READ, OPEN_EXISTING, 0, FILE_SHARE_READ);
    // The outputs start with recognisable values. Once Open has failed, the later calls must leave
    // them alone and must not replace the recorded CreateFileA() error with one of their own.
    ULONGLONG size = 77;
    FILETIME lastWrite{1, 2};
    file.GetSize(size);
    file.GetTime(nullptr, nullptr, &lastWrite);
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(lastWrite.dwLowDateTime, 1u);
    EXPECT_EQ(file.FunctionName(), u"CreateFileA()");
    EXPECT_EQ(file.ErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(file.Get(), INVALID_HANDLE_VALUE);
}

TEST_F(KvLibFileTest, WriteToAFullDiskIsReportedAsDiskFull)
{
    // The /dev/full device opens normally and refuses writes for lack of space, so no real disk
    // has to be filled. It exists only on systems that provide it, such as Linux.
    KvLib::File full(Wide("/dev/full"), GENERIC_WRITE, OPEN_EXISTING, 0, kShareAll);
    try {
        full.Write("data", 4);
        FAIL() << "no exception";
    } catch (const KvLib::FileException& e) {
        EXPECT_EQ(e.FunctionName(), u"WriteFile()");
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    KvLib::FileHandle recorded(Wide("/dev/full"), GENERIC_WRITE, OPEN_EXISTING, 0, kShareAll);
    recorded.Write("data", 4);
    EXPECT_EQ(recorded.ErrorCode(), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST_F(KvLibFileTest, CopiesShareTheHandleAndAWrapperNeverClosesIt)
{
    HANDLE handle = nullptr;
    {
        // The wrapper uses the same handle and so the same file pointer, which Create left at the
        // start. It is destroyed before file, and only file's end closes the handle.
        KvLib::File file = Create("shared", "abc");
        handle = file.Get();
        KvLib::File wrapper(handle);
        EXPECT_EQ(ReadText(wrapper, 3), "abc");
    }
    DWORD type = 0;
    // The recording form is needed here, since the expected failure would throw from a File. No
    // handle may be opened in between, or the old value could be valid again.
    KvLib::FileHandle closed(handle);
    closed.GetType(type);
    EXPECT_TRUE(closed.Failed()) << "the last owning copy closed the file";
}

// The wide road and the ANSI road (as on platforms without the wide functions), and a narrow path.
enum class FileRoad { Wide, Ansi, Narrow };

class KvLibFileRoads : public KvLibFileTest, public ::testing::WithParamInterface<FileRoad> {};

TEST_P(KvLibFileRoads, NamesOutsideAsciiOpenOnEveryRoad)
{
    const std::string name = "Zo\xC3\xAB \xE2\x82\xAC.txt";
    m_dir.WriteBytes(name, "content");
    // Switched on before the WindowsPath is built and kept through both opens, so that the path
    // and the calls take the same road.
    std::optional<KvLib::ScopedAnsiFunctions> ansi;
    if (GetParam() == FileRoad::Ansi)
        ansi.emplace();
    // The narrow path passes its bytes as they are, labelled with the ANSI code page; the other
    // two roads start from the wide name.
    const KvLib::WindowsPath path = GetParam() == FileRoad::Narrow
                                        ? KvLib::WindowsPath(cpstring(m_dir.Path(name).c_str(), cpstring::UpToZero, GetACP()))
                                        : KvLib::WindowsPath(m_dir.WidePath(name));
    // With the ANSI functions forced, even a path given as wide text reports that it is not wide.
    EXPECT_EQ(path.IsWide(), GetParam() == FileRoad::Wide);
    KvLib::File file(path, GENERIC_READ, OPEN_EXISTING, 0, FILE_SHARE_READ);
    EXPECT_EQ(ReadText(file, 7), "content");

    KvLib::FileHandle missing(KvLib::WindowsPath(m_dir.WidePath("none")), GENERIC_READ, OPEN_EXISTING, 0, 0);
    EXPECT_EQ(missing.FunctionName(), u"CreateFileA()") << "the ANSI name whichever road";
}

INSTANTIATE_TEST_SUITE_P(Roads, KvLibFileRoads, ::testing::Values(FileRoad::Wide, FileRoad::Ansi, FileRoad::Narrow));

} // namespace
