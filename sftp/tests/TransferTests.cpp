// Downloads and uploads over the pipe seam against sftp-server and the scripted peer: sizes
// around the block sizes, resume, exclusive create and overwrite, refusing servers, text mode,
// short reads, refused writes, abort during a wait, directories and modification times.
#include "sftp/tests/StateWaits.h"
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"

#include "sftp/Newline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

using namespace SftpTest;
using SFTP::TransferInterface;

namespace {

// Direction 0 downloads and 1 uploads. The paths are given by side, not by role: the local path is
// the target of a download and the source of an upload. Resume, overwrite and block size keep
// their defaults, and a test that needs others sets them afterwards.
TransferSettings Settings(uint32_t direction, const std::string& local, const std::string& remote,
                          TransferMode mode = Binary)
{
    TransferSettings settings;
    settings.m_direction = direction;
    settings.m_localPath = W(local);
    settings.m_remotePath = W(remote);
    settings.m_mode = mode;
    return settings;
}

// Transfer returns when the transfer is over, so the recorder handed back is complete. It has no
// hook, so nothing is stopped early; tests that need a hook or the abort event call Transfer
// themselves.
TransferRecorder Move(SeamSession& s, TransferSettings settings)
{
    TransferRecorder recorder;
    s->Transfer(settings, recorder);
    return recorder;
}

// Two directories: what the server serves and the local side.
struct Sides {
    TempDir remote;
    TempDir local;
};

// Opens the file again on each call and so can be polled while the peer is still writing. The
// whole line must match, and a log that does not exist yet counts as not having it.
bool LogHas(const std::string& path, const std::string& line)
{
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

class RoundTrip : public testing::TestWithParam<size_t> {};

TEST_P(RoundTrip, UploadThenDownloadKeepsEveryByteWithBothServers)
{
    const size_t size = GetParam();
    // The size is also the seed, so files of different sizes do not begin with the same bytes.
    const std::string bytes = Pattern(size, static_cast<unsigned>(size));
    // Peer 0 is sftp-server and peer 1 the scripted peer. Each pass gets new directories, because
    // a target left by the first pass would be refused without overwrite.
    for (int peer = 0; peer < 2; ++peer) {
        Sides d;
        WriteFile(d.local.File("source"), bytes);
        SeamSession s(peer == 0 ? SftpServer(d.remote.Path()) : ScriptedPeer(d.remote.Path()));
        ASSERT_TRUE(s.Ready());
        TransferRecorder up = Move(s, Settings(1, d.local.File("source"), "copy"));
        ASSERT_TRUE(up.failures.empty()) << up.FirstFailure();
        EXPECT_EQ(up.lines.front(), "start");
        EXPECT_EQ(up.lines.back(), "complete");
        EXPECT_EQ(up.completion.bytesTransferred, size);
        // An empty file sends a last report as well, so back() has an element even for size 0.
        EXPECT_EQ(up.progress.back().position, size);
        EXPECT_TRUE(up.progress.back().finished) << "upload, peer " << peer; // an empty file too
        // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both files, up
        // to three megabytes each, on a mismatch.
        EXPECT_TRUE(ReadFile(d.remote.File("copy")) == bytes) << "upload, peer " << peer;
        TransferRecorder down = Move(s, Settings(0, d.local.File("back"), "copy"));
        ASSERT_TRUE(down.failures.empty()) << down.FirstFailure();
        EXPECT_EQ(down.lines.back(), "complete");
        EXPECT_EQ(down.progress.back().position, size);
        EXPECT_TRUE(down.progress.back().finished);
        EXPECT_TRUE(ReadFile(d.local.File("back")) == bytes) << "download, peer " << peer;
    }
}

// The sizes lie one below, at and one above 1000 and 32768. The last, 3145745, is a multiple of
// neither and so ends in a partial block after many full ones.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         testing::Values(0, 1, 999, 1000, 1001, 32767, 32768, 32769, 3 * 1024 * 1024 + 17));

TEST(Transfers, ModificationTimesFollowTheFiles)
{
    Sides d;
    WriteFile(d.local.File("up"), "u");
    WriteFile(d.remote.File("down"), "d");
    // The members are access time and then modification time. The two directions use different
    // values, so a time that came from the wrong file would be noticed.
    const utimbuf old{1000000000, 1000000000};
    utime((d.local.File("up")).c_str(), &old);
    const utimbuf older{900000000, 900000000};
    utime((d.remote.File("down")).c_str(), &older);
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(Move(s, Settings(1, d.local.File("up"), "up")).failures.empty());
    // The local name "down" is new here; the earlier upload used "up" on both sides, so neither
    // transfer meets an existing target.
    ASSERT_TRUE(Move(s, Settings(0, d.local.File("down"), "down")).failures.empty());
    struct stat st {};
    stat((d.remote.File("up")).c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(st.st_atime, 1000000000);
    stat((d.local.File("down")).c_str(), &st);
    EXPECT_EQ(st.st_mtime, 900000000);
}

TEST(Transfers, MissingParentsAreCreatedOnBothSidesAndDirectoryItemsMoveNothing)
{
    Sides d;
    WriteFile(d.local.File("f"), "x");
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    TransferRecorder up = Move(s, Settings(1, d.local.File("f"), "a/b/f"));
    ASSERT_TRUE(up.failures.empty()) << up.FirstFailure();
    // Parents are created from the top down and each is reported before the file itself. The
    // single byte gives one "progress" before "finished".
    EXPECT_EQ(up.lines, (std::vector<std::string>{"start", "dir a", "dir a/b", "file a/b/f", "progress", "finished",
                                                  "complete"}));
    EXPECT_EQ(ReadFile(d.remote.File("a/b/f")), "x");
    TransferRecorder down = Move(s, Settings(0, d.local.File("x/y/f"), "a/b/f"));
    ASSERT_TRUE(down.failures.empty()) << down.FirstFailure();
    // A download reports the local path as it was given, here an absolute one. The temporary
    // directory exists already, so the first directory created is "x".
    EXPECT_EQ(down.lines.at(1), "dir " + d.local.File("x"));
    EXPECT_EQ(ReadFile(d.local.File("x/y/f")), "x");
    TransferRecorder dir = Move(s, Settings(1, d.local.Path(), "p/q", Directory));
    // A directory item creates its target and the missing parents and does not go into the source:
    // the local directory holds "f" and "x" by now, yet no line names them.
    EXPECT_EQ(dir.lines, (std::vector<std::string>{"start", "dir p", "dir p/q", "finished", "complete"}));
    EXPECT_TRUE(std::filesystem::is_directory(d.remote.File("p/q")));
}

TEST(Transfers, ExistingTargetsAreKeptUnlessOverwriteIsAsked)
{
    Sides d;
    WriteFile(d.local.File("f"), "new");
    WriteFile(d.remote.File("f"), "old");
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    TransferRecorder up = Move(s, Settings(1, d.local.File("f"), "f"));
    ASSERT_EQ(up.failures.size(), 1u);
    // The two directions fail on different sides. An upload is refused by the server and carries
    // its status; the download below fails when it creates the local file and carries a Windows
    // error instead.
    EXPECT_EQ(up.failures[0].operation, SFTP::OpOpenRemote);
    EXPECT_TRUE(up.failures[0].hasStatus);
    EXPECT_EQ(ReadFile(d.remote.File("f")), "old");
    TransferRecorder down = Move(s, Settings(0, d.local.File("f"), "f"));
    ASSERT_EQ(down.failures.size(), 1u);
    EXPECT_EQ(down.failures[0].operation, SFTP::OpOpenLocal);
    EXPECT_TRUE(down.failures[0].hasWindowsError);
    EXPECT_EQ(down.failures[0].code, static_cast<uint32_t>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile(d.local.File("f")), "new");

    TransferSettings overwrite = Settings(1, d.local.File("f"), "f");
    overwrite.m_overwrite = true;
    EXPECT_TRUE(Move(s, overwrite).failures.empty());
    EXPECT_EQ(ReadFile(d.remote.File("f")), "new");
    // The upload has just made both files equal, so the remote one gets new text; otherwise the
    // download could do nothing and still pass.
    WriteFile(d.remote.File("f"), "remote");
    // Turning the direction round is enough, because the paths are named by side and both are
    // still right.
    overwrite.m_direction = 0;
    EXPECT_TRUE(Move(s, overwrite).failures.empty());
    EXPECT_EQ(ReadFile(d.local.File("f")), "remote");
}

TEST(Transfers, ReadOnlyAndDenyingServersGiveTheirFailureCodes)
{
    Sides d;
    WriteFile(d.local.File("f"), "x");
    WriteFile(d.remote.File("f"), "x");
    // With -R sftp-server serves read-only: the upload below gets as far as its open request and
    // is refused there.
    SeamSession readOnly(SftpServer(d.remote.Path(), {"-R"}));
    ASSERT_TRUE(readOnly.Ready());
    TransferRecorder up = Move(readOnly, Settings(1, d.local.File("f"), "g"));
    ASSERT_EQ(up.failures.size(), 1u);
    EXPECT_EQ(up.failures[0].operation, SFTP::OpOpenRemote);
    EXPECT_EQ(up.failures[0].code, SFTP::FX_PERMISSION_DENIED);
    // The parent is created before the file is opened, so the refusal comes from the directory and
    // the open is not tried; a second failure would break the size check below.
    TransferRecorder mkdir = Move(readOnly, Settings(1, d.local.File("f"), "sub/g"));
    ASSERT_EQ(mkdir.failures.size(), 1u);
    EXPECT_EQ(mkdir.failures[0].operation, SFTP::OpCreateRemoteDir);

    // -P names requests that sftp-server refuses, here every open. The file itself is readable, so
    // the denial comes from the server's rule.
    SeamSession denying(SftpServer(d.remote.Path(), {"-P", "open"}));
    ASSERT_TRUE(denying.Ready());
    // The local target is "g" because "f" exists there and would fail as an existing target.
    TransferRecorder down = Move(denying, Settings(0, d.local.File("g"), "f"));
    ASSERT_EQ(down.failures.size(), 1u);
    EXPECT_EQ(down.failures[0].operation, SFTP::OpOpenRemote);
    EXPECT_EQ(down.failures[0].code, SFTP::FX_PERMISSION_DENIED);
    // Tests for a prefix, since more text may follow the sentence.
    EXPECT_EQ(Narrow(down.failures[0].text).rfind("Permission denied.", 0), 0u);
    EXPECT_EQ(down.lines.back(), "complete");
}

TEST(Resume, ACutDownloadAndACutUploadContinueFromTheirEnds)
{
    Sides d;
    const std::string bytes = Pattern(100000, 5);
    WriteFile(d.remote.File("big"), bytes);
    WriteFile(d.local.File("big"), bytes.substr(0, 40000));
    WriteFile(d.local.File("up"), bytes);
    // 1500 lies between 1000 and 2000, where the two ranges of the resume check would overlap;
    // only 500 bytes are left for the second one.
    WriteFile(d.remote.File("up"), bytes.substr(0, 1500));
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    TransferSettings down = Settings(0, d.local.File("big"), "big");
    down.m_resume = true;
    TransferRecorder r = Move(s, down);
    ASSERT_TRUE(r.failures.empty()) << r.FirstFailure();
    // The first report already counts the bytes that were there, whereas bytesTransferred counts
    // those moved: 100000 - 40000 = 60000.
    EXPECT_EQ(r.progress.front().position, 40000u);
    EXPECT_EQ(r.completion.bytesTransferred, 60000u);
    EXPECT_TRUE(ReadFile(d.local.File("big")) == bytes);

    TransferSettings up = Settings(1, d.local.File("up"), "up");
    up.m_resume = true;
    r = Move(s, up);
    ASSERT_TRUE(r.failures.empty()) << r.FirstFailure();
    EXPECT_EQ(r.completion.bytesTransferred, 100000u - 1500u);
    EXPECT_TRUE(ReadFile(d.remote.File("up")) == bytes);

    // a missing target is created and sent whole
    up.m_remotePath = W("fresh");
    // m_resume is still set from the transfer above. With no target to continue from, it must act
    // as an ordinary upload.
    r = Move(s, up);
    ASSERT_TRUE(r.failures.empty()) << r.FirstFailure();
    EXPECT_TRUE(r.Saw("file fresh"));
    EXPECT_TRUE(ReadFile(d.remote.File("fresh")) == bytes);
}

TEST(Resume, MismatchesAndLargerTargetsAreRefusedWithTheirReasons)
{
    Sides d;
    const std::string bytes = Pattern(5000, 6);
    WriteFile(d.remote.File("f"), bytes);
    std::string changed = bytes.substr(0, 3000);
    // The target has 3000 bytes, so its last 1000 are 2000 to 2999 and byte 2500 is compared. The
    // first range agrees, so the refusal has to come from the second.
    changed[2500] ^= 1; // inside the last 1000 bytes of the target
    WriteFile(d.local.File("f"), changed);
    WriteFile(d.local.File("larger"), bytes + "more");
    WriteFile(d.remote.File("larger"), bytes);
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    TransferSettings resume = Settings(0, d.local.File("f"), "f");
    resume.m_resume = true;
    TransferRecorder r = Move(s, resume);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].operation, SFTP::OpResumeRefused);
    EXPECT_EQ(Narrow(r.failures[0].text), "Target and source files differ.");
    EXPECT_TRUE(r.failures[0].isError);
    // A refused resume must leave the target as it was, including its differing byte.
    EXPECT_TRUE(ReadFile(d.local.File("f")) == changed);

    resume.m_localPath = W(d.local.File("larger"));
    resume.m_remotePath = W("larger");
    r = Move(s, resume);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(Narrow(r.failures[0].text), "Target file is already larger than source file.");
    // with overwrite as well, the refusal is a warning and the file is replaced
    resume.m_overwrite = true;
    // The refusal is still reported, but no longer as an error, and the transfer goes on to
    // replace the whole file.
    r = Move(s, resume);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_FALSE(r.failures[0].isError);
    EXPECT_TRUE(ReadFile(d.local.File("larger")) == bytes);

    TransferSettings up = Settings(1, d.local.File("larger"), "larger");
    // The settings hold just the path, so the source can still be cut here. Its 10 bytes stand
    // against 5000 at the server, which gives the size refusal in the upload direction.
    WriteFile(d.local.File("larger"), bytes.substr(0, 10));
    up.m_resume = true;
    r = Move(s, up);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(Narrow(r.failures[0].text), "Target file is already larger than source file.");
}

// The resume check in both directions: the target's first 1000 bytes and, beyond 1000, its last
// 1000 are compared with the source's at the same offsets; a target as large as the source resumes
// with nothing left to move, one byte larger is refused.
TEST(Resume, ComparedRangesAndTheSizeBoundaryBothWays)
{
    const std::string source = Pattern(5000, 11);
    // The flipped offsets pick out the ranges. Offset 10 is in the first one, 2999 is the end of
    // the second for 3000 bytes, and 1200 of 1500 is seen only by a second range of 1000 to 1499.
    // At 1000 bytes there is no second range, so 999 tests the end of the first.
    const struct {
        const char* what;
        size_t targetSize;
        long flipped; // the target byte that differs from the source's, -1 for none
        const char* refusal; // empty when the transfer resumes
    } cases[] = {
        {"a difference in the first bytes of a long target", 3000, 10, "Target and source files differ."},
        {"a difference in a long target's last byte", 3000, 2999, "Target and source files differ."},
        {"a difference past 1000 of a target of 1500", 1500, 1200, "Target and source files differ."},
        {"a difference in the last byte of a target of 1000", 1000, 999, "Target and source files differ."},
        {"a target of 1000 that agrees", 1000, -1, ""},
        {"a target as large as the source", 5000, -1, ""},
        {"a target one byte larger", 5001, -1, "Target file is already larger than source file."},
    };
    Sides d;
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    for (const auto& c : cases) {
        // The added "x" gives the 5001-byte target its extra byte; for the smaller sizes the cut
        // yields a plain prefix of the source.
        std::string target = (source + "x").substr(0, c.targetSize);
        // The exclusive or with a nonzero value changes the byte whatever it was, so the
        // difference is certain for any pattern.
        if (c.flipped >= 0)
            target[static_cast<size_t>(c.flipped)] ^= 0x20;
        for (uint32_t direction : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.what) + (direction ? ", upload" : ", download"));
            const std::string sourcePath = direction ? d.local.File("source") : d.remote.File("source");
            const std::string targetPath = direction ? d.remote.File("target") : d.local.File("target");
            // Both files are written again for each case and direction, because one session and
            // one pair of directories serve them all and a resumed transfer has changed its
            // target.
            WriteFile(sourcePath, source);
            WriteFile(targetPath, target);
            TransferSettings resume = direction ? Settings(1, d.local.File("source"), "target")
                                                : Settings(0, d.local.File("target"), "source");
            resume.m_resume = true;
            const TransferRecorder r = Move(s, resume);
            // An empty refusal text stands for a transfer that must resume.
            if (*c.refusal) {
                ASSERT_EQ(r.failures.size(), 1u);
                EXPECT_EQ(r.failures[0].operation, SFTP::OpResumeRefused);
                EXPECT_EQ(Narrow(r.failures[0].text), c.refusal);
                EXPECT_TRUE(ReadFile(targetPath) == target);
            } else {
                ASSERT_TRUE(r.failures.empty()) << r.FirstFailure();
                // With a target of 1000 this is 5000 - 1000 = 4000, and with one of 5000 it is 0,
                // a transfer that succeeds without moving a byte.
                EXPECT_EQ(r.completion.bytesTransferred, source.size() - target.size());
                EXPECT_TRUE(ReadFile(targetPath) == source);
            }
        }
    }
}

// The ranges are read where the target has them: a remote target of 1500 bytes is read as its
// first 1000 bytes and then 1000 to 1500, a local target of 2500 beside a remote source as 0 to 1000
// and 1500 to 2500.
TEST(Resume, TheComparedRangesAreReadAtTheTargetsOffsets)
{
    Sides d;
    const std::string bytes = Pattern(3000, 12);
    WriteFile(d.local.File("up"), bytes);
    WriteFile(d.remote.File("up"), bytes.substr(0, 1500));
    WriteFile(d.remote.File("down"), bytes);
    WriteFile(d.local.File("down"), bytes.substr(0, 2500));
    // The log lies in the served directory, under a name that none of the transfers uses.
    const std::string log = d.remote.File("log");
    SeamSession s(ScriptedPeer(d.remote.Path(), {"--log", log}));
    ASSERT_TRUE(s.Ready());
    TransferSettings up = Settings(1, d.local.File("up"), "up");
    up.m_resume = true;
    const TransferRecorder upload = Move(s, up);
    ASSERT_TRUE(upload.failures.empty()) << upload.FirstFailure();
    // An upload writes its data, so a READ in the log at this point can come only from the resume
    // check.
    EXPECT_TRUE(LogHas(log, "READ 0 1000"));
    // The second range is cut to what the target has: 1500 - 1000 = 500 bytes.
    EXPECT_TRUE(LogHas(log, "READ 1000 500"));
    EXPECT_TRUE(ReadFile(d.remote.File("up")) == bytes);
    TransferSettings down = Settings(0, d.local.File("down"), "down");
    down.m_resume = true;
    const TransferRecorder download = Move(s, down);
    ASSERT_TRUE(download.failures.empty()) << download.FirstFailure();
    // The target has 2500 bytes, so its last 1000 begin at 1500; the data itself is read from 2500
    // on and cannot leave this line. "READ 0 1000" is not tested again, since the upload has
    // already logged it.
    EXPECT_TRUE(LogHas(log, "READ 1500 1000"));
    EXPECT_TRUE(ReadFile(d.local.File("down")) == bytes);
}

// A file opened in SFTP text mode (version 4) is never resumed, even when its target is larger than
// its source; an empty or missing target is no resume and is moved whole.
TEST(Resume, TextModeAtVersion4IsRefusedBeforeTheSizes)
{
    Sides d;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    std::string local;
    for (int i = 0; i < 200; ++i)
        local += "line " + std::to_string(i) + "\n";
    WriteFile(d.remote.File("t"), text);
    WriteFile(d.local.File("t"), local.substr(0, 100));
    WriteFile(d.local.File("u"), local);
    // Twice the source's text, so a size check made first would give the other reason, that the
    // target is already larger. The expected message shows that the text rule is applied before
    // it.
    WriteFile(d.remote.File("u"), text + text);
    SeamSession s(ScriptedPeer(d.remote.Path(), {"--ext", "newline=0d0a"}));
    ASSERT_TRUE(s.Ready());
    for (uint32_t direction : {0u, 1u}) {
        SCOPED_TRACE(direction ? "upload onto a larger target" : "download onto a smaller target");
        TransferSettings resume = Settings(direction, d.local.File(direction ? "u" : "t"), direction ? "u" : "t", Text);
        resume.m_resume = true;
        const TransferRecorder r = Move(s, resume);
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_EQ(r.failures[0].operation, SFTP::OpResumeRefused);
        EXPECT_EQ(Narrow(r.failures[0].text), "Files opened in text mode cannot be resumed.");
    }
    // Both targets must have come through the refusals unchanged.
    EXPECT_TRUE(ReadFile(d.local.File("t")) == local.substr(0, 100));
    EXPECT_TRUE(ReadFile(d.remote.File("u")) == text + text);
    // The file exists but has no bytes, so there is nothing to continue: the resume flag has no
    // effect and the whole text arrives, converted.
    WriteFile(d.local.File("empty"), "");
    TransferSettings fresh = Settings(0, d.local.File("empty"), "t", Text);
    fresh.m_resume = true;
    const TransferRecorder whole = Move(s, fresh);
    ASSERT_TRUE(whole.failures.empty()) << whole.FirstFailure();
    EXPECT_TRUE(ReadFile(d.local.File("empty")) == local);
}

// Text mode at version 4 converts to and from the server's newline, and its READ and WRITE offsets
// advance by the bytes on the wire: a server that honours the text flag streams whatever they say,
// and one that ignores the flag reads and writes each block at its place. The transfers are
// aborted once they have moved more than twice the file, so reading the first block for ever
// fails rather than filling the disk.
TEST(TextMode, Version4MovesWholeFilesWhetherTheServerHonoursTheTextFlagOrNot)
{
    std::string remoteText;
    std::string localText;
    for (int i = 0; i < 3000; ++i) {
        remoteText += "line " + std::to_string(i) + "\r\n";
        localText += "line " + std::to_string(i) + "\n";
    }
    // Counts the line ends in 1000 local bytes beginning at from. Each of them grows by one byte
    // when LF becomes CR LF, so the count is also how much longer that block is on the wire.
    const auto lineEnds = [&](size_t from) {
        return static_cast<size_t>(std::count(localText.begin() + from, localText.begin() + from + 1000, '\n'));
    };
    for (const bool ignoresFlag : {false, true}) {
        SCOPED_TRACE(ignoresFlag ? "a server that ignores the text flag" : "a server that honours the text flag");
        Sides d;
        WriteFile(d.remote.File("t"), remoteText);
        WriteFile(d.local.File("u"), localText);
        std::vector<std::string> options = {"--ext", "newline=0d0a", "--log", d.remote.File("log")};
        if (ignoresFlag)
            options.push_back("--ignore-text-flag");
        SeamSession s(ScriptedPeer(d.remote.Path(), options));
        ASSERT_TRUE(s.Ready());
        // Gives the recorder a hook that answers false once the last reported position is past
        // twice the size. The hook refers to the recorder it is stored in, so the recorder must
        // stay where it is; that is why these transfers do not go through Move.
        const auto bounded = [](TransferRecorder& recorder, size_t size) {
            recorder.hook = [&recorder, size](const std::string&) {
                // The first lines, such as "start", come before any progress report, so the empty
                // case has to be let through.
                return recorder.progress.empty() || recorder.progress.back().position <= 2 * size;
            };
        };
        TransferRecorder down;
        // The bound is the size of the result: LF text for the download, CR LF text for the upload
        // below.
        bounded(down, localText.size());
        TransferSettings download = Settings(0, d.local.File("t"), "t", Text);
        s->Transfer(download, down);
        ASSERT_TRUE(down.failures.empty()) << down.FirstFailure();
        // A transfer stopped by the hook leaves no failure entry, so the check for failures above
        // would not notice it.
        ASSERT_FALSE(down.completion.aborted) << "the download went past the end of the file";
        EXPECT_TRUE(down.completion.converted);
        EXPECT_TRUE(ReadFile(d.local.File("t")) == localText);
        // The second read begins 1000 bytes on, the length of the first block as it came over the
        // wire and not the shorter length it has after conversion.
        EXPECT_TRUE(LogHas(d.remote.File("log"), "READ 1000 1000"));
        TransferRecorder up;
        bounded(up, remoteText.size());
        TransferSettings upload = Settings(1, d.local.File("u"), "u", Text);
        s->Transfer(upload, up);
        ASSERT_TRUE(up.failures.empty()) << up.FirstFailure();
        EXPECT_TRUE(ReadFile(d.remote.File("u")) == remoteText);
        // 0x6a is 0x40 + 0x20 + 0x08 + 0x02: text, exclusive, create and write. The exclusive bit
        // is there because overwrite was not asked for.
        EXPECT_TRUE(LogHas(d.remote.File("log"), "OPEN u 0x6a"));
        // the second block goes where the first one, with its CR LF line ends, ended
        EXPECT_TRUE(LogHas(d.remote.File("log"), "WRITE " + std::to_string(1000 + lineEnds(0)) + " " +
                                                 std::to_string(1000 + lineEnds(1000))));
        // The total is given in converted bytes, as they go to the server, and not as the size of
        // the local file.
        EXPECT_EQ(up.progress.back().total, remoteText.size());
    }
}

TEST(TextMode, BelowVersion4TextIsConvertedButOffsetsStillAdvance)
{
    Sides d;
    std::string lf;
    std::string crlf;
    for (int i = 0; i < 20000; ++i) {
        lf += "row " + std::to_string(i) + "\n";
        crlf += "row " + std::to_string(i) + "\r\n";
    }
    WriteFile(d.remote.File("t"), crlf);
    WriteFile(d.local.File("u"), lf);
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    // The upload first: a version-3 server ignores the text flag, so writes that all went to
    // offset 0 would leave a short, garbled file here, where a download would read offset 0
    // for ever.
    TransferRecorder up = Move(s, Settings(1, d.local.File("u"), "u", Text));
    ASSERT_TRUE(up.failures.empty()) << up.FirstFailure();
    // An ASSERT and not an EXPECT: with wrong offsets the test has to stop here, before the
    // download that would not come to an end.
    ASSERT_TRUE(ReadFile(d.remote.File("u")) == crlf);
    TransferRecorder down = Move(s, Settings(0, d.local.File("t"), "t", Text));
    ASSERT_TRUE(down.failures.empty()) << down.FirstFailure();
    EXPECT_TRUE(ReadFile(d.local.File("t")) == lf);
    // AutoLf detects the CR LF file and converts it; resume of such a file is refused
    TransferRecorder autoDown = Move(s, Settings(0, d.local.File("auto"), "t", AutoLf));
    ASSERT_TRUE(autoDown.failures.empty()) << autoDown.FirstFailure();
    EXPECT_TRUE(ReadFile(d.local.File("auto")) == lf);
    TransferSettings resume = Settings(0, d.local.File("auto"), "t", AutoLf);
    resume.m_resume = true;
    // The local "auto" exists from the download above, so there is a target to resume. Its LF text
    // cannot be matched by offset with the CR LF source, hence the refusal.
    TransferRecorder refused = Move(s, resume);
    ASSERT_EQ(refused.failures.size(), 1u);
    EXPECT_EQ(Narrow(refused.failures[0].text), "Text files for which conversion is required cannot be resumed.");
}

// Replaces from left to right and searches on behind the inserted text, so a replacement that
// contains the searched text is not replaced again. The searched text must not be empty, as an
// empty one is found at every position.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A converted file's bytes at the first block border and at its end, for a failure message.
std::string Around(const std::string& converted)
{
    const auto shown = [](const std::string& bytes) {
        return Replaced(Replaced(bytes, "\r", "\\r"), "\n", "\\n");
    };
    // If the marker line is missing, find gives npos and min turns it into the length, so substr
    // yields an empty string instead of throwing. Twelve characters cover the nine digits and what
    // became of the newline behind them.
    const size_t border = std::min(converted.find("123456789"), converted.size());
    return "at the border: \"" + shown(converted.substr(border, 12)) + "\", the end: \"" +
           shown(converted.substr(converted.size() - std::min<size_t>(12, converted.size()))) + "\"";
}

// The bytes the conversion holds back at a block's end: a two-byte newline that the first block
// border (1000) splits is one newline, and a file that ends in the first byte of a newline, or
// without a newline, keeps its last bytes; both ways, for CR LF and LF CR files with sftp-server
// (version 3), and for a CR LF file with the scripted peer (version 4, text mode for the download).
TEST(TextMode, TheCarryAcrossABlockBorderAndAtTheEndOfTheFile)
{
    const struct {
        const char* server;
        std::string newline;
        TransferMode download;
        TransferMode upload;
    } rows[] = {{"sftp-server", "\r\n", AutoLf, AutoLf},
                {"sftp-server", "\n\r", AutoLf, AutoLf},
                {"scripted peer", "\r\n", Text, AutoLf}};
    for (const auto& row : rows) {
        std::string head;
        for (int i = 100; i < 199; ++i)
            head += "line " + std::to_string(i) + row.newline; // 99 lines of 10 bytes
        // 99 * 10 + 9 = 999 bytes come before this newline, so a block of 1000 ends between its
        // two bytes. The line widths here and the block size of 1000 set below depend on each
        // other.
        head += "123456789" + row.newline;                     // its newline at 999 and 1000
        for (int i = 200; i < 300; ++i)
            head += "line " + std::to_string(i) + row.newline;
        // CR for CR LF files and LF for LF CR files.
        const std::string half = row.newline.substr(0, 1);
        for (const std::string& ending : {"tail" + half, std::string("tail"), half}) {
            SCOPED_TRACE(std::string(row.server) + (row.newline == "\r\n" ? ", CR LF" : ", LF CR") + ", ending \"" +
                         Replaced(Replaced(ending, "\r", "CR"), "\n", "LF") + "\"");
            const std::string text = head + ending;
            // Only whole pairs are replaced, so a half newline at the end of the file stays in the
            // expected text: "tail" and CR remains just that.
            const std::string lf = Replaced(text, row.newline, "\n");
            Sides d;
            WriteFile(d.remote.File("down"), text);
            WriteFile(d.local.File("up"), text);
            // The download mode chooses the server too: Text goes with the scripted peer, which
            // announces CR LF as its newline, and AutoLf with sftp-server.
            SeamSession s(row.download == Text ? ScriptedPeer(d.remote.Path(), {"--ext", "newline=0d0a"})
                                               : SftpServer(d.remote.Path()));
            ASSERT_TRUE(s.Ready());
            TransferSettings down = Settings(0, d.local.File("down"), "down", row.download);
            down.m_initialBlockSize = 1000;
            const TransferRecorder downloaded = Move(s, down);
            ASSERT_TRUE(downloaded.failures.empty()) << downloaded.FirstFailure();
            EXPECT_TRUE(downloaded.completion.converted);
            // On a mismatch the message shows the two places where a held-back byte can be lost or
            // doubled.
            EXPECT_TRUE(ReadFile(d.local.File("down")) == lf) << Around(ReadFile(d.local.File("down")));
            EXPECT_EQ(downloaded.progress.back().position, lf.size());
            TransferSettings up = Settings(1, d.local.File("up"), "up", row.upload);
            up.m_initialBlockSize = 1000;
            const TransferRecorder uploaded = Move(s, up);
            ASSERT_TRUE(uploaded.failures.empty()) << uploaded.FirstFailure();
            EXPECT_TRUE(uploaded.completion.converted);
            EXPECT_TRUE(ReadFile(d.remote.File("up")) == lf) << Around(ReadFile(d.remote.File("up")));
            // Both directions expect the LF text, so the converted size is the expected total here
            // and the expected last position in the download.
            EXPECT_EQ(uploaded.progress.back().total, lf.size());
        }
    }
}

TEST(ShortReplies, ShortDataLeavesNoGapsAndARefusedWriteCutsTheFileBack)
{
    Sides d;
    const std::string bytes = Pattern(100000, 9);
    WriteFile(d.remote.File("f"), bytes);
    WriteFile(d.local.File("u"), bytes);
    // A reply holds at most 700 bytes even when more was asked for, so the rest of each block has
    // to be fetched again or the file would have gaps.
    SeamSession s(ScriptedPeer(d.remote.Path(), {"--max-read", "700", "--refuse-write-at", "40000", "--log",
                                                 d.remote.File("log")}));
    ASSERT_TRUE(s.Ready());
    TransferRecorder down = Move(s, Settings(0, d.local.File("f"), "f"));
    ASSERT_TRUE(down.failures.empty()) << down.FirstFailure();
    EXPECT_TRUE(ReadFile(d.local.File("f")) == bytes);
    TransferSettings up = Settings(1, d.local.File("u"), "u");
    // With blocks of 8000, five writes bring the file to 40000 and the sixth begins exactly at the
    // refused offset.
    up.m_initialBlockSize = 8000;
    TransferRecorder refused = Move(s, up);
    ASSERT_EQ(refused.failures.size(), 1u);
    EXPECT_EQ(refused.failures[0].operation, SFTP::OpWriteRemote);
    EXPECT_EQ(refused.failures[0].code, SFTP::FX_FAILURE);
    EXPECT_EQ(Narrow(refused.failures[0].text), "Operation failed.");
    // the cut-back comes unawaited: a later request's reply shows it was done
    SFTP::FileAttributes attributes;
    ASSERT_EQ(s->Stat(W("u"), SFTP::ATTR_SIZE, attributes, 20000).code, 0u);
    EXPECT_EQ(attributes.size, 40000u);
    // What was written before the refused block is kept, and nothing behind it may remain.
    EXPECT_TRUE(ReadFile(d.remote.File("u")) == bytes.substr(0, 40000));
}

TEST(Abort, TheAbortEventEndsAWaitAndTheHandleIsClosed)
{
    Sides d;
    WriteFile(d.remote.File("f"), Pattern(50000));
    const std::string log = d.remote.File("log");
    SeamSession s(ScriptedPeer(d.remote.Path(), {"--fault", "stall-read", "--log", log}));
    ASSERT_TRUE(s.Ready());
    TransferSettings settings = Settings(0, d.local.File("f"), "f");
    TransferRecorder recorder;
    std::thread canceller;
    recorder.hook = [&](const std::string& line) {
        // The first progress line starts the thread; joinable() then holds it to one start, since
        // assigning to a running thread would end the program.
        if (line == "progress" && !canceller.joinable())
            canceller = std::thread([&] {
                // Waiting for this line makes sure that the abort comes while the engine waits for
                // a reply that is being held back, and not between two requests.
                AwaitState([&] { return LogHas(log, "READ held"); }, "the peer holding a READ");
                settings.m_abortEvent.Set(true); // the engine's copy shares the event
            });
        return true;
    };
    s->Transfer(settings, recorder);
    // The thread uses settings and log by reference, so it has to finish before they go out of
    // scope.
    canceller.join();
    // An abort is told through the aborted flag of the completion and is not a failure of its own.
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_TRUE(recorder.completion.aborted);
    EXPECT_EQ(recorder.lines.back(), "complete");
    widestring canonical;
    ASSERT_EQ(s->RealPath(W("."), canonical, 20000).code, 0u); // the unawaited CLOSE went before it
    EXPECT_TRUE(LogHas(log, "CLOSE h0"));
}

TEST(Abort, AFalseAnswerAbortsAndCompletionStillComesLast)
{
    Sides d;
    WriteFile(d.local.File("f"), Pattern(200000));
    SeamSession s(SftpServer(d.remote.Path()));
    ASSERT_TRUE(s.Ready());
    TransferRecorder recorder;
    int progress = 0;
    // Other lines are answered true without touching the counter. The first two progress lines
    // give 1 and 2 and go on; the third gives 3, which is not below 3, and aborts.
    recorder.hook = [&](const std::string& line) { return line != "progress" || ++progress < 3; };
    TransferSettings settings = Settings(1, d.local.File("f"), "f");
    s->Transfer(settings, recorder);
    EXPECT_TRUE(recorder.completion.aborted);
    EXPECT_EQ(recorder.lines.back(), "complete");
    // The part already sent stays at the server, and its size shows that the transfer stopped
    // before the end.
    EXPECT_LT(std::filesystem::file_size(d.remote.File("f")), 200000u);
}

} // namespace
