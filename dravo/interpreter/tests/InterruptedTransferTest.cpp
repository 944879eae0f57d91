// Transfers killed with SIGKILL part-way and finished with -r: a download and an upload against sshd
// arrive byte for byte; the resume of a text-mode download from the version-4 peer is refused, the
// target left as it was, and replaced whole with -r -o. Targets that cannot be trusted are refused with their reason and kept.
#include "dravo/interpreter/tests/TransferPeer.h"
#include "dravo/interpreter/tests/TransferTrial.h"

namespace {

using namespace interpretertest;

constexpr size_t kInterruptedSize = 16u << 20;
constexpr auto kTransferLimit = std::chrono::seconds(300);

// Lines of printable characters ending in the newline.
std::string RandomText(size_t size, const std::string& newline, std::mt19937& random)
{
    std::string text;
    text.reserve(size + 80);
    while (text.size() < size) {
        for (int column = 0; column < 78; ++column)
            text += static_cast<char>('!' + random() % 94);
        text += newline;
    }
    return text;
}

// The text with every CR LF turned into LF, the local newline.
std::string WithLocalNewlines(const std::string& text)
{
    std::string local;
    local.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))
            local += text[at];
    return local;
}

// What one trial needs of its fixture.
struct TrialSides {
    std::string login;       // the command line up to dravo's own parameters
    std::string workDir;     // dravo's current directory
    std::string serverDir;   // the sshd's directory (its pid file)
    std::string sourcePath;  // where the source is written
    std::string targetPath;  // where the target arrives
    std::string command;     // the transfer command, without -r
};

// -cmd with the commands, quoted for the shell.
std::string CommandOption(const std::string& list) { return "'-cmd=" + list + "'"; }

// Starts the transfer, kills it once the target holds a random part of the expected result, and waits
// for the server to close the session. The target as the kill left it.
std::string InterruptTransfer(const TrialSides& sides, const std::string& expected, const std::string& output)
{
    std::mt19937 random(std::random_device{}());
    const long long killAt = static_cast<long long>(expected.size() / 8 + random() % (expected.size() * 3 / 4));
    BackgroundRun run("cd " + sides.workDir + " && exec " + sides.login + " " + CommandOption(sides.command) + " > " +
                      output + " 2>&1 < /dev/null");
    EXPECT_TRUE(run.Started());
    const bool reached = PollUntilTrue(
        [&] { return SizeOf(sides.targetPath) >= killAt || !run.Running(); }, kTransferLimit);
    EXPECT_TRUE(reached) << "the target never reached " << killAt << " bytes";
    EXPECT_TRUE(run.Kill()) << "the transfer ended before the kill:\n" << ReadFile(output);
    EXPECT_TRUE(PollUntilTrue([&] { return NoSessionLeft(sides.serverDir); }, std::chrono::seconds(60)));
    const std::string partial = ReadFile(sides.targetPath);
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), expected.size());
    return partial;
}

Outcome RunIn(const TrialSides& sides, const std::string& commands, const std::string& output)
{
    Outcome run;
    Shell("cd " + sides.workDir + " && " + sides.login + " " + CommandOption(commands) + " > " + output + " 2>&1 < /dev/null",
          &run.status);
    run.output = ReadFile(output);
    return run;
}

class InterruptedTransfer : public DravoRun {
protected:
    TrialSides Sides(bool upload) const
    {
        const std::string remoteFile = Remote() + "/file.bin";
        const std::string localFile = local.File("file.bin");
        return {"env " + Login(),
                local.Path(),
                peer->Dir(),
                upload ? localFile : remoteFile,
                upload ? remoteFile : localFile,
                upload ? "put " + localFile + " " + remoteFile : "get " + remoteFile + " " + localFile};
    }
    void ResumedTrial(bool upload)
    {
        std::mt19937 random(std::random_device{}());
        const TrialSides sides = Sides(upload);
        const std::string source = RandomBinary(kInterruptedSize, random);
        WriteFile(sides.sourcePath, source);
        Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + Remote());
        const std::string partial = InterruptTransfer(sides, source, output.File("killed"));
        const Outcome resumed = RunIn(sides, sides.command + " -r", output.File("resumed"));
        EXPECT_EQ(resumed.status, 0) << resumed.output;
        EXPECT_EQ(Comparison(ReadFile(sides.targetPath), source), "same")
            << "resumed at " << partial.size() << "\n" << resumed.output;
    }
};

TEST_F(InterruptedTransfer, AKilledDownloadResumesByteForByte) { ResumedTrial(false); }

TEST_F(InterruptedTransfer, AKilledUploadResumesByteForByte) { ResumedTrial(true); }

struct UntrustedTarget {
    const char* what;
    bool upload;
    size_t targetSize;  // the target holds the source's first bytes up to here (more: its own)
    long changedByte;   // a target byte changed from the source's, -1 for none
    const char* reason;
};

// Each refusal reaches the user with its reason, and the target keeps every byte it had.
TEST_F(InterruptedTransfer, UntrustedTargetsAreRefusedAndKept)
{
    std::mt19937 random(7);
    const std::string source = RandomBinary(100000, random);
    const UntrustedTarget cases[] = {
        {"download onto a target changed in its last bytes", false, 60000, 59990, "Target and source files differ."},
        {"download onto a target changed in its first bytes", false, 60000, 3, "Target and source files differ."},
        {"download onto a target longer than the source", false, 100001, -1,
         "Target file is already larger than source file."},
        {"upload onto a target changed in its last bytes", true, 60000, 59990, "Target and source files differ."},
        {"upload onto a target longer than the source", true, 100001, -1,
         "Target file is already larger than source file."},
    };
    for (const UntrustedTarget& c : cases) {
        SCOPED_TRACE(c.what);
        const TrialSides sides = Sides(c.upload);
        std::string target = (source + "tail").substr(0, c.targetSize);
        if (c.changedByte >= 0)
            target[static_cast<size_t>(c.changedByte)] ^= 0x55;
        WriteFile(sides.sourcePath, source);
        WriteFile(sides.targetPath, target);
        Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + Remote());
        const Outcome run = RunIn(sides, sides.command + " -r", output.File("refused"));
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(Comparison(ReadFile(sides.targetPath), target), "same") << run.output;
    }
}

// Against the scripted peer, started by each test with its arguments.
class InterruptedPeerTransfer : public ScriptedPeerRun {};

// Text mode against the version-4 peer whose newline is CR LF: the local file gets LF line ends.
TEST_F(InterruptedPeerTransfer, AKilledTextDownloadIsRefusedThenReplacedWhole)
{
    StartPeer("--version 4 --ext newline=0d0a");
    std::mt19937 random(std::random_device{}());
    const std::string source = RandomText(kInterruptedSize, "\r\n", random);
    const std::string expected = WithLocalNewlines(source);
    WriteFile(root + "/text.txt", source);
    Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + root);
    const TrialSides sides{"env " + Login(), local.Path(), peer->Dir(), root + "/text.txt", local.File("text.txt"),
                           "get /text.txt " + local.File("text.txt") + " -t"};
    const std::string partial = InterruptTransfer(sides, expected, output.File("killed"));

    const Outcome refused = RunIn(sides, sides.command + " -r", output.File("refused"));
    EXPECT_NE(refused.status, 0) << refused.output;
    EXPECT_NE(refused.output.find("Files opened in text mode cannot be resumed."), std::string::npos)
        << refused.output;
    EXPECT_EQ(Comparison(ReadFile(sides.targetPath), partial), "same") << refused.output;

    const Outcome replaced = RunIn(sides, sides.command + " -r -o", output.File("replaced"));
    EXPECT_EQ(replaced.status, 0) << replaced.output;
    EXPECT_EQ(Comparison(ReadFile(sides.targetPath), expected), "same") << replaced.output;
}

// A server that reports a target longer than the bytes it holds: the bytes past its end cannot be
// compared, so the upload is refused rather than continued behind a gap.
TEST_F(InterruptedPeerTransfer, AnUploadTargetShorterThanItsReportedSizeIsRefused)
{
    StartPeer("--stat-size-extra 4000");
    std::mt19937 random(11);
    const std::string source = RandomBinary(20000, random);
    WriteFile(local.File("up.bin"), source);
    WriteFile(root + "/up.bin", source.substr(0, 6000));
    Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + root);
    const TrialSides sides{"env " + Login(), local.Path(), peer->Dir(), local.File("up.bin"), root + "/up.bin",
                           "put " + local.File("up.bin") + " /up.bin -b"};
    const Outcome run = RunIn(sides, sides.command + " -r", output.File("refused"));
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Target and source files differ."), std::string::npos) << run.output;
    EXPECT_EQ(Comparison(ReadFile(root + "/up.bin"), source.substr(0, 6000)), "same") << run.output;
}

} // namespace
