// Downloads and uploads, binary and in text mode, against every way a server may answer: the
// scripted peer honouring or ignoring the text flag, and proftpd (which ignores it, reached through
// OpenSSH's client); full, short and reordered replies, a READ past the end refused, a source that
// grows or shrinks while it moves, a refused WRITE and a server whose output ends. Each transfer
// leaves the target exactly the source, converted where text mode converts, or reports a failure.
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"
#include "testsupport/Processes.h"
#include "testsupport/ProftpdPeer.h"
#include "testsupport/SshdPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace serveranswers {

using namespace SftpTest;

enum class Server { HonoursTheTextFlag, IgnoresTheTextFlag, Proftpd };
const char* const kServerNames[] = {"HonoursTheTextFlag", "IgnoresTheTextFlag", "Proftpd"};

// What happens to the source once the transfer's first requests have left.
enum class Change { None, Grows, Shrinks };

struct AnswerCase {
    const char* name;
    uint32_t direction;             // 0 get, 1 put
    std::vector<std::string> shape; // how the scripted peer answers; a row without one runs against proftpd too
    Change change = Change::None;
    bool fails = false; // the transfer reports a failure rather than moving the file
};

const AnswerCase kCases[] = {
    {"Get", 0, {}},
    {"GetShortAtEveryBlock", 0, {"--short-reads", "every"}},
    {"GetShortAtSomeBlocks", 0, {"--short-reads", "some"}},
    {"GetShortAtTheEnd", 0, {"--short-reads", "last"}},
    {"GetOfAtMost16384", 0, {"--max-read", "16384"}},
    {"GetOutOfOrder", 0, {"--reorder"}},
    {"GetOutOfOrderAndShort", 0, {"--reorder", "--short-reads", "some"}},
    // the text-mode probe past the end is refused: one READ at a time
    {"GetReadPastTheEndRefused", 0, {"--refuse-read-past-end", "--max-read", "16384"}},
    {"GetGrowing", 0, {}, Change::Grows},
    {"GetShrinking", 0, {}, Change::Shrinks},
    {"GetServerEndsMidway", 0, {"--end-after", "6"}, Change::None, true},
    {"Put", 1, {}},
    {"PutOutOfOrder", 1, {"--reorder"}},
    {"PutGrowing", 1, {}, Change::Grows},
    {"PutShrinking", 1, {}, Change::Shrinks},
    {"PutWriteRefused", 1, {"--refuse-write-at", "40000"}, Change::None, true},
    {"PutServerEndsMidway", 1, {"--end-after", "6"}, Change::None, true},
};

struct AnswerParam {
    const AnswerCase* row;
    Server server;
    bool text;
};

std::vector<AnswerParam> AnswerParams()
{
    std::vector<AnswerParam> params;
    for (const AnswerCase& row : kCases)
        for (Server server : {Server::HonoursTheTextFlag, Server::IgnoresTheTextFlag, Server::Proftpd})
            if (server != Server::Proftpd || row.shape.empty())
                for (bool text : {false, true})
                    params.push_back({&row, server, text});
    return params;
}

std::string NameOf(const AnswerParam& param)
{
    return std::string(kServerNames[static_cast<int>(param.server)]) + param.row->name + (param.text ? "Text" : "Binary");
}

void PrintTo(const AnswerParam& param, std::ostream* out) { *out << NameOf(param); }

// One server for the binary's cases; it stops when the binary ends.
SshTest::ProftpdPeer& Proftpd()
{
    static SshTest::ProftpdPeer peer;
    return peer;
}

std::string Lines(int from, int count, const std::string& newline)
{
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += "line " + std::to_string(i) + " of a text of many blocks" + newline;
    return text;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void ChangeSource(const std::string& path, Change change, const std::string& newline)
{
    if (change == Change::Grows) {
        std::ofstream(path, std::ios::binary | std::ios::app) << Lines(100000, 1000, newline);
    } else if (change == Change::Shrinks) {
        const std::string text = ReadFile(path);
        std::filesystem::resize_file(path, text.find(newline, text.size() * 6 / 10) + newline.size());
    }
}

class ServerAnswers : public testing::TestWithParam<AnswerParam> {};

TEST_P(ServerAnswers, LeaveTheTargetExactlyTheSourceOrFail)
{
    const AnswerCase& row = *GetParam().row;
    const Server server = GetParam().server;
    const bool upload = row.direction != 0;
    TempDir remote;
    TempDir local;
    // The peer's newline is CR LF, so that text mode converts; proftpd's is LF, as the local one.
    const std::string sourceNewline = upload ? "\n" : "\r\n";
    const std::string sourcePath = upload ? local.File("f") : remote.File("f");
    WriteFile(sourcePath, Lines(0, 3000, sourceNewline));
    const size_t sourceSize = ReadFile(sourcePath).size();

    ServerOptions options;
    std::string remoteName = "f";
    if (server == Server::Proftpd) {
        ASSERT_TRUE(Proftpd().Available()) << Proftpd().Failure();
        testsupport::Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + remote.Path());
        options.command = Proftpd().SftpSubsystemCommand();
        options.softwareVersion = "mod_sftp";
        remoteName = remote.File("f");
    } else {
        std::vector<std::string> extra = {"--ext", "newline=0d0a"};
        if (server == Server::IgnoresTheTextFlag)
            extra.push_back("--ignore-text-flag");
        extra.insert(extra.end(), row.shape.begin(), row.shape.end());
        options = ScriptedPeer(remote.Path(), extra);
    }
    SeamSession s(options);
    ASSERT_TRUE(s.Ready()) << s.Log().Last() << "\n" << s.Connection().ChildStderr();

    TransferSettings settings;
    settings.m_direction = row.direction;
    settings.m_localPath = W(local.File("f"));
    settings.m_remotePath = W(remoteName);
    settings.m_mode = GetParam().text ? Text : Binary;
    TransferRecorder recorder;
    bool changed = false;
    recorder.hook = [&](const std::string& line) {
        if (line == "progress" && !changed) {
            changed = true;
            ChangeSource(sourcePath, row.change, sourceNewline);
        }
        // A transfer that runs on past three times its source is ended.
        return recorder.progress.empty() || recorder.progress.back().position <= 3 * sourceSize;
    };
    s->Transfer(settings, recorder);
    EXPECT_EQ(recorder.lines.back(), "complete");
    if (row.fails) {
        ASSERT_FALSE(recorder.failures.empty()) << "reported as moved";
        EXPECT_TRUE(recorder.failures.back().isError);
        return;
    }
    ASSERT_TRUE(recorder.failures.empty()) << recorder.FirstFailure();
    ASSERT_FALSE(recorder.completion.aborted) << "the transfer went on past three times its source";
    const std::string serverNewline = s->GetNewline();
    const auto converted = [&](const std::string& source) {
        if (!GetParam().text || serverNewline == "\n")
            return source;
        return upload ? ReplacedAll(source, "\n", serverNewline) : ReplacedAll(source, serverNewline, "\n");
    };
    const std::string expected = converted(ReadFile(sourcePath));
    const std::string target = ReadFile(upload ? remote.File("f") : local.File("f"));
    if (row.change == Change::Grows) {
        // Moved at least as the file was when the transfer began: a server may answer EOF past the
        // size the file had when it was opened (proftpd does).
        EXPECT_GE(target.size(), converted(Lines(0, 3000, sourceNewline)).size());
        EXPECT_TRUE(expected.compare(0, target.size(), target) == 0) << target.size() << " bytes, not a prefix";
    } else {
        EXPECT_TRUE(target == expected) << target.size() << " bytes, not " << expected.size();
    }
    EXPECT_EQ(recorder.progress.back().position, target.size());
    EXPECT_TRUE(recorder.progress.back().finished);
}

INSTANTIATE_TEST_SUITE_P(Rows, ServerAnswers, testing::ValuesIn(AnswerParams()),
                         [](const testing::TestParamInfo<AnswerParam>& info) { return NameOf(info.param); });

} // namespace serveranswers
