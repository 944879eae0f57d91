// The settings file on disk, on real files in a directory of the test's own.
#include "ssh2/tallowin/codec/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr char16_t CreateLoadFailure[] =
    u"Error loading settings from file. CreateFile() failed with the following error: ";
constexpr char16_t CreateSaveFailure[] =
    u"Error saving settings to file. CreateFile() failed with the following error: ";
constexpr char16_t WriteSaveFailure[] = u"Error saving settings to file. WriteFile() failed with the following error: ";
constexpr char16_t ReadLoadFailure[] = u"Error loading settings from file. ReadFile() failed with the following error: ";

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("settings-file-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(m_dir);
    }

    std::string Path(const char* name = "settings.bin") const { return (m_dir / name).string(); }

    static void Put(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    fs::path m_dir;
};

std::u16string Prefix(const std::u16string& status, size_t length) { return status.substr(0, length); }

TEST_F(SettingsFileTest, WritesAndReadsBackTheBytesWithNothingLeftBeside)
{
    std::string bytes("\0\0\0\x0cPellmar 4.03\xff", 17);
    EXPECT_EQ(WriteSettingsFile(Path(), bytes), u"");
    std::string read;
    EXPECT_EQ(ReadSettingsFile(Path(), read), u"");
    EXPECT_EQ(read, bytes);

    EXPECT_EQ(WriteSettingsFile(Path(), "shorter"), u"");
    EXPECT_EQ(Get(Path()), "shorter");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SettingsFileTest, LoadOfAMissingFileFailsAtTheOpen)
{
    std::string read = "kept";
    auto status = ReadSettingsFile(Path(), read);
    EXPECT_EQ(Prefix(status, std::size(CreateLoadFailure) - 1), CreateLoadFailure);
    EXPECT_GT(status.size(), std::size(CreateLoadFailure) - 1);
    EXPECT_EQ(read, "kept");
}

TEST_F(SettingsFileTest, ReadsNoMoreThanTheLimit)
{
    Put(Path(), std::string(SettingsFileLimit + 10, 'x'));
    std::string read;
    EXPECT_EQ(ReadSettingsFile(Path(), read), u"");
    EXPECT_EQ(read.size(), SettingsFileLimit);
}

TEST_F(SettingsFileTest, OneByteOverTheLimitIsRefusedAndNothingIsWritten)
{
    Put(Path(), "old");
    auto status = WriteSettingsFile(Path(), std::string(SettingsFileLimit + 1, 'x'));
    EXPECT_EQ(status, u"Error saving settings to file. The settings take more than 512000 bytes; nothing was written.");
    EXPECT_EQ(Get(Path()), "old");
    EXPECT_EQ(EntryCount(), 1u);
    EXPECT_EQ(WriteSettingsFile(Path(), std::string(SettingsFileLimit, 'y')), u"");
}

TEST_F(SettingsFileTest, AReadOnlyTargetIsRefusedAndKept)
{
    Put(Path(), "old");
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    auto status = WriteSettingsFile(Path(), "new");
    EXPECT_EQ(Prefix(status, std::size(CreateSaveFailure) - 1), CreateSaveFailure);
    EXPECT_EQ(Get(Path()), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(SettingsFileTest, AFileHeldOpenWithoutSharingIsRefusedForLoadAndSave)
{
    Put(Path(), "old");
    HANDLE holder = CreateFileA(Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    std::string read;
    auto loadStatus = ReadSettingsFile(Path(), read);
    EXPECT_EQ(Prefix(loadStatus, std::size(CreateLoadFailure) - 1), CreateLoadFailure);
    auto saveStatus = WriteSettingsFile(Path(), "new");
    EXPECT_EQ(Prefix(saveStatus, std::size(CreateSaveFailure) - 1), CreateSaveFailure);
    CloseHandle(holder);

    EXPECT_EQ(Get(Path()), "old");
    EXPECT_EQ(WriteSettingsFile(Path(), "new"), u"");
    EXPECT_EQ(Get(Path()), "new");
}

// The file holds recoverable passwords: a new one is for its owner's eyes only.
TEST_F(SettingsFileTest, ANewFileIsReadableAndWritableByItsOwnerOnly)
{
    EXPECT_EQ(WriteSettingsFile(Path(), "new"), u"");
    EXPECT_EQ(fs::status(Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A file an interrupted save of this process id left behind is not reused with its own permissions.
TEST_F(SettingsFileTest, ALeftoverTemporaryFileIsCreatedAfresh)
{
    const std::string leftover = Path() + ".saving-" + std::to_string(GetCurrentProcessId());
    Put(leftover, "partial");
    fs::permissions(leftover, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(WriteSettingsFile(Path(), "new"), u"");
    EXPECT_EQ(Get(Path()), "new");
    EXPECT_EQ(fs::status(Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntryCount(), 1u);
}

// Whoever set the permissions of an existing file keeps them.
TEST_F(SettingsFileTest, AReplacedFileKeepsItsPermissions)
{
    const fs::perms kept[] = {
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write,
    };
    for (fs::perms permissions : kept) {
        SCOPED_TRACE(static_cast<int>(permissions));
        Put(Path(), "old");
        fs::permissions(Path(), permissions);
        EXPECT_EQ(WriteSettingsFile(Path(), "new"), u"");
        EXPECT_EQ(Get(Path()), "new");
        EXPECT_EQ(fs::status(Path()).permissions(), permissions);
        EXPECT_EQ(EntryCount(), 1u);
    }
}

TEST_F(SettingsFileTest, ASaveIntoAMissingDirectoryFailsAtTheOpen)
{
    auto status = WriteSettingsFile(Path("absent/settings.bin"), "new");
    EXPECT_EQ(Prefix(status, std::size(CreateSaveFailure) - 1), CreateSaveFailure);
    EXPECT_EQ(EntryCount(), 0u);
}

// Two processes released at one moment, each saving its own bytes over one file, many times over a
// missing and over an existing file: both saves succeed and the file is the whole of one of them.
TEST_F(SettingsFileTest, TwoProcessesSavingAtOnceLeaveOneWholeFile)
{
    const std::string versions[] = {std::string(300000, 'a'), std::string(200000, 'b')};
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(Path());
        if (round % 2 == 1)
            Put(Path(), "old");
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t savers[2];
        for (int side = 0; side < 2; ++side) {
            savers[side] = fork();
            if (savers[side] == 0) {
                close(gate[1]);
                char go = 0;
                const bool released = read(gate[0], &go, 1) == 1;
                _exit(released && WriteSettingsFile(Path(), versions[side]).empty() ? 0 : 1);
            }
        }
        close(gate[0]);
        EXPECT_EQ(write(gate[1], "gg", 2), 2);
        close(gate[1]);
        for (const pid_t saver : savers) {
            int status = -1;
            ASSERT_EQ(waitpid(saver, &status, 0), saver);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        }
        const std::string saved = Get(Path());
        EXPECT_TRUE(saved == versions[0] || saved == versions[1]) << saved.size() << " bytes";
        EXPECT_EQ(EntryCount(), 1u);
    }
}

// Runs a disabled test of this binary in a child process under a file size limit of 16 KiB, after
// the shell commands of setUp; its wait status.
int RunUnderSizeLimit(const std::string& setUp, const std::string& test, const std::string& target)
{
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "ulimit -c 0; ulimit -f 16; " + setUp + "SETTINGS_FILE_SAVE_TARGET='" + target +
                                "' exec '" + self + "' --gtest_also_run_disabled_tests --gtest_filter=" + test +
                                " >/dev/null 2>&1";
    FILE* child = popen(command.c_str(), "r");
    return child ? pclose(child) : -1;
}

// Run in a child process only (see below): a save of many bytes under a file size limit, which
// ends the process part-way through the write.
TEST(SettingsFileInterruptedSave, DISABLED_SaveUnderAFileSizeLimit)
{
    const char* target = std::getenv("SETTINGS_FILE_SAVE_TARGET");
    ASSERT_NE(target, nullptr);
    WriteSettingsFile(target, std::string(SettingsFileLimit, 'n'));
}

// Run in a child process only: the same save with the limit's signal ignored, so that the write
// fails and the save reports it.
TEST(SettingsFileInterruptedSave, DISABLED_SaveRefusedByAFileSizeLimit)
{
    const char* target = std::getenv("SETTINGS_FILE_SAVE_TARGET");
    ASSERT_NE(target, nullptr);
    const std::u16string status = WriteSettingsFile(target, std::string(SettingsFileLimit, 'n'));
    EXPECT_EQ(Prefix(status, std::size(WriteSaveFailure) - 1), WriteSaveFailure);
}

// A write that the file system refuses part-way is reported with its call; the previous file stays
// whole and the partial new one is removed.
TEST_F(SettingsFileTest, AWriteRefusedPartWayIsReportedAndKeepsThePreviousFile)
{
    const std::string old(3000, 'o');
    Put(Path(), old);
    EXPECT_EQ(RunUnderSizeLimit("trap '' XFSZ; ", "SettingsFileInterruptedSave.DISABLED_SaveRefusedByAFileSizeLimit",
                                Path()),
              0);
    EXPECT_TRUE(Get(Path()) == old);
    EXPECT_EQ(EntryCount(), 1u);
}

// A file that opens but cannot be read is reported with the read call.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsReportedWithTheReadCall)
{
    std::string bytes = "untouched";
    const std::u16string status = ReadSettingsFile("/proc/self/mem", bytes);
    EXPECT_EQ(Prefix(status, std::size(ReadLoadFailure) - 1), ReadLoadFailure);
    EXPECT_EQ(bytes, "untouched");
}

// A save that is cut off while it writes leaves the previous file whole beside the partial new one,
// which the next save of another process leaves alone.
TEST_F(SettingsFileTest, ASaveCutOffPartWayLeavesThePreviousFileWhole)
{
    const std::string old(3000, 'o');
    Put(Path(), old);
    EXPECT_NE(RunUnderSizeLimit("", "SettingsFileInterruptedSave.DISABLED_SaveUnderAFileSizeLimit", Path()),
              0);  // the limit ended it
    const std::string kept = Get(Path());
    EXPECT_EQ(kept.size(), old.size());
    EXPECT_TRUE(kept == old);
    ASSERT_EQ(EntryCount(), 2u);
    std::string partialPath;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
        if (entry.path().string() != Path())
            partialPath = entry.path().string();
    EXPECT_EQ(partialPath.rfind(Path() + ".saving-", 0), 0u) << partialPath;
    const std::string partial = Get(partialPath);
    EXPECT_GT(partial.size(), 0u);  // the child was stopped inside the write
    EXPECT_LT(partial.size(), SettingsFileLimit);
    EXPECT_EQ(WriteSettingsFile(Path(), "new"), u"");  // the next save writes a file of its own
    EXPECT_EQ(Get(Path()), "new");
    EXPECT_TRUE(Get(partialPath) == partial);
    EXPECT_EQ(EntryCount(), 2u);
}

} // namespace
