// The session over the pipe seam against sftp-server (version 3) and the scripted peer at
// versions 1 to 4: negotiation, text encoding, requests and their version rules, ids, the
// symlink argument order on disk, many threads at once, and the closed session.
#include "sftp/tests/StateWaits.h"
#include "sftp/tests/TestSession.h"

#include "sftp/ListingLine.h"
#include "sftp/SftpConstants.h"

#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace SftpTest;
using SFTP::FileAttributes;
using SFTP::PendingRequest;
using SFTP::SftpStatus;

namespace {

// The limit for replies a test expects to get, so it passes only when something hangs; a test that
// wants a time-out gives its own short value, as the OpenDir with 50 ms does.
constexpr DWORD kWait = kStateWaitMs;

// Reads the log afresh at each call. A log that does not exist gives an empty vector, because
// getline fails at once, and so shows up as a failed expectation rather than as an error.
std::vector<std::string> LogLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so "STAT 0x80" is not found inside an "LSTAT 0x80" line, and a trailing
// space in the wanted text counts.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Negotiation, SftpServerSettlesOnVersion3)
{
    TempDir dir;
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready()) << s.Log().Last();
    EXPECT_EQ(s->Version(), 3u);
    EXPECT_EQ(s->GetNewline(), "\r\n");
    // Comparing the whole list at this point is sound because the session records "ready" before
    // it sets the event that Ready() waits for.
    EXPECT_EQ(s.Log().Events(), (std::vector<std::string>{"opening", "accepted", "version 3", "ready"}));
    widestring canonical;
    EXPECT_EQ(s->RealPath(W("."), canonical, kWait).code, 0u);
    // The expected path is canonicalised too, since the temporary directory may itself lie behind
    // a symbolic link that the server resolves.
    EXPECT_EQ(canonical, W(std::filesystem::canonical(dir.Path()).string()));
}

TEST(Negotiation, EachLowerVersionIsAcceptedAndAHigherOneRefused)
{
    for (int version : {1, 2, 3, 4}) {
        TempDir dir;
        SeamSession s(ScriptedPeer(dir.Path(), {"--version", std::to_string(version)}));
        ASSERT_TRUE(s.Ready()) << version << " " << s.Log().Last();
        EXPECT_EQ(s->Version(), static_cast<uint32_t>(version));
        widestring canonical;
        // The name "a" does not exist under the root; the path is resolved as text, with the
        // served directory as "/", so "a/../b" becomes "/b".
        EXPECT_EQ(s->RealPath(W("a/../b"), canonical, kWait).code, 0u) << version;
        EXPECT_EQ(canonical, W("/b")) << version;
    }
    TempDir dir;
    // The peer announces 5, one above the highest version the loop accepts. That must end the
    // session as a protocol error, before it reports itself ready.
    SeamSession s(ScriptedPeer(dir.Path(), {"--announce", "5"}));
    EXPECT_FALSE(s.Ready());
    EXPECT_TRUE(s.Log().Saw("protocol error: Invalid protocol version.")) << s.Log().Last();
}

TEST(Negotiation, NewlineExtensionCountsFromVersion4AndTheLastOneWins)
{
    TempDir dir;
    // Both values are hex: 0d is CR and 0a is LF. The second replaces the first, so "\n" is
    // expected. The version 3 session below gets the extension as well and must keep its "\r\n".
    SeamSession v4(ScriptedPeer(dir.Path(), {"--ext", "newline=0d", "--ext", "newline=0a"}));
    ASSERT_TRUE(v4.Ready());
    EXPECT_EQ(v4->GetNewline(), "\n");
    SeamSession v3(ScriptedPeer(dir.Path(), {"--version", "3", "--ext", "newline=0a"}));
    ASSERT_TRUE(v3.Ready());
    EXPECT_EQ(v3->GetNewline(), "\r\n");
}

TEST(Negotiation, RefusedSubsystemAndRefusedChannelEndTheSession)
{
    TempDir dir;
    ServerOptions refuse = SftpServer(dir.Path());
    refuse.refuseSubsystem = true;
    SeamSession s(refuse);
    EXPECT_FALSE(s.Ready());
    EXPECT_TRUE(s.Log().Saw("rejected")) << s.Log().Last();
    ServerOptions noChannel = SftpServer(dir.Path());
    noChannel.refuseOpen = true;
    SeamSession t(noChannel);
    EXPECT_FALSE(t.Ready());
    // After a refused open the manager has deleted the session, so t may be asked for its log but
    // not through operator->. The log outlives the session because the two share its ownership.
    EXPECT_TRUE(t.Log().Saw("open failure: administratively prohibited")) << t.Log().Last();
}

} // namespace

namespace {

// A session against the scripted peer at a version, logging its requests.
struct LoggedPeer {
    // Takes extra by value so that the lambda can append the version and log arguments to it. The
    // lambda runs while session is being initialised and already uses dir.
    explicit LoggedPeer(int version, std::vector<std::string> extra = {})
        : session([&] {
              extra.insert(extra.end(), {"--version", std::to_string(version), "--log", dir.File("log")});
              return ScriptedPeer(dir.Path(), extra);
          }())
    {
    }
    std::vector<std::string> Log() { return LogLines(dir.File("log")); }
    // Must stay declared before session: members are built in declaration order, and the session's
    // options need the directory's path. Destruction runs the other way, so the session is gone
    // before its directory is removed.
    TempDir dir;
    SeamSession session;
};

TEST(Requests, VersionRulesOfTheRequestLayouts)
{
    LoggedPeer v4(4);
    ASSERT_TRUE(v4.session.Ready());
    WriteFile(v4.dir.File("f"), "x");
    FileAttributes attributes;
    EXPECT_EQ(v4.session->Stat(W("f"), SFTP::ATTR_UIDGID, attributes, kWait).code, 0u);
    EXPECT_EQ(v4.session->Lstat(W("f"), SFTP::ATTR_UIDGID, attributes, kWait).code, 0u);
    // type, owner and group names, 64-bit times with nanoseconds, create time, ACL, extended pair
    EXPECT_EQ(attributes.type, SFTP::TYPE_REGULAR);
    // These fields come from the Lstat, the later of the two calls that fill the same attributes
    // object.
    EXPECT_TRUE(attributes.hasOwnerGroup && attributes.hasSubsecondTimes && attributes.hasCreateTime);
    EXPECT_EQ(attributes.owner.rfind("owner", 0), 0u);
    ASSERT_EQ(attributes.acl.size(), 1u);
    EXPECT_EQ(attributes.acl[0].who, "OWNER@");
    ASSERT_EQ(attributes.extended.size(), 1u);
    EXPECT_EQ(attributes.extended[0].type, "peer@test");
    // The same ATTR_UIDGID argument goes out differently at version 4: as 0x80 in the STAT and as
    // 0x0 in the LSTAT. Both log lines fix that difference.
    EXPECT_TRUE(Contains(v4.Log(), "STAT 0x80"));
    EXPECT_TRUE(Contains(v4.Log(), "LSTAT 0x0"));

    LoggedPeer v3(3);
    ASSERT_TRUE(v3.session.Ready());
    WriteFile(v3.dir.File("f"), "x");
    EXPECT_EQ(v3.session->Stat(W("f"), SFTP::ATTR_UIDGID, attributes, kWait).code, 0u);
    EXPECT_TRUE(attributes.hasUidGid);
    // An ATTRS block of version 3 carries no type field, so the type has to be worked out from the
    // permission bits.
    EXPECT_EQ(attributes.type, SFTP::TYPE_REGULAR);
    PendingRequest open;
    // 0x4A is 0x40 + 0xA. The 0x40 bit is the text flag, which exists from version 4 on, so at
    // version 3 the peer must log the open with 0xa.
    ASSERT_TRUE(v3.session->IssueOpen(W("f"), 0x4A, FileAttributes(), open));
    ASSERT_TRUE(SFTP::DravoManager2::WaitForReply(open, kWait));
    // Below version 4 a STAT has no flags field, so nothing follows the space in its log line.
    EXPECT_TRUE(Contains(v3.Log(), "STAT "));
    EXPECT_TRUE(Contains(v3.Log(), "OPEN f 0xa"));

    LoggedPeer v1(1);
    ASSERT_TRUE(v1.session.Ready());
    // The file f is written only after these two calls, so a status about a missing file here
    // would mean that the version rule had not been applied first. The version 2 session below
    // shows the first version at which a rename works.
    EXPECT_EQ(v1.session->Rename(W("f"), W("g"), kWait).code, SFTP::FX_OP_UNSUPPORTED);
    EXPECT_EQ(v1.session->Symlink(W("f"), W("g"), kWait).code, SFTP::FX_OP_UNSUPPORTED);
    WriteFile(v1.dir.File("f"), "x");
    EXPECT_EQ(v1.session->Stat(W("nothing"), 0, attributes, kWait).code, SFTP::FX_NO_SUCH_FILE);
    LoggedPeer v2(2);
    ASSERT_TRUE(v2.session.Ready());
    WriteFile(v2.dir.File("f"), "x");
    EXPECT_EQ(v2.session->Rename(W("f"), W("g"), kWait).code, 0u);
    EXPECT_EQ(ReadFile(v2.dir.File("g")), "x");
}

// Only the software text tells an OpenSSH server (which reads the two paths the other way
// round); its "@openssh.com" extensions do not.
TEST(Requests, SymlinkArgumentsFollowTheServerSoftwareText)
{
    struct Row {
        const char* what;
        // A function pointer does not carry default arguments, so the call through it must pass
        // the empty list of extra arguments itself.
        ServerOptions (*server)(const std::string&, const std::vector<std::string>&);
        const char* software;
        const char* linkMade; // the link the server made, pointing at the other name
        const char* linkTarget;
    };
    // Every row makes the same call, Symlink("link", "target"). A server that reads the paths in
    // the order they were sent for makes "link" pointing at "target". sftp-server under the name
    // "Unnamed_1.0" gets them in the other order and makes "target" pointing at "link".
    const Row rows[] = {
        {"scripted peer: link path first", ScriptedPeer, "ScriptedPeer_1.0", "link", "target"},
        {"sftp-server known by its software text", SftpServer, "OpenSSH_9.2p1", "link", "target"},
        {"sftp-server under another name reads them swapped", SftpServer, "Unnamed_1.0", "target", "link"},
        {"the word in lower case is not the server's name", SftpServer, "openssh_9.2", "target", "link"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        ServerOptions options = row.server(dir.Path(), {});
        options.softwareVersion = row.software;
        SeamSession s(options);
        ASSERT_TRUE(s.Ready()) << row.what;
        EXPECT_EQ(s->IsOpenSsh(), std::string(row.software).find("OpenSSH") == 0) << row.what;
        EXPECT_EQ(s->Symlink(W("link"), W("target"), kWait).code, 0u) << row.what;
        // Reads the text stored in the link without following it, so it does not matter that the
        // name it points at does not exist.
        EXPECT_EQ(std::filesystem::read_symlink(dir.File(row.linkMade)).string(), row.linkTarget) << row.what;
    }
}

TEST(Requests, UnicodeNamesTravelAsUtf8FromVersion4)
{
    LoggedPeer v4(4);
    ASSERT_TRUE(v4.session.Ready());
    // The literal is split before the "e" because a hex escape takes every hex digit that follows:
    // "\x9Fe" would be read as one escape.
    WriteFile(v4.dir.File("gr\xC3\xBC\xC3\x9F" "e"), "x");
    FileAttributes attributes;
    EXPECT_EQ(v4.session->Stat(W("gr\xC3\xBC\xC3\x9F" "e"), 0, attributes, kWait).code, 0u);
    widestring canonical;
    // U+20AC takes three bytes in UTF-8 and must survive the way out and back. No file of that
    // name is needed, as the peer resolves the path as text.
    EXPECT_EQ(v4.session->RealPath(W("\xE2\x82\xAC"), canonical, kWait).code, 0u);
    EXPECT_EQ(canonical, W("/\xE2\x82\xAC"));
}

TEST(Requests, ManyThreadsAtOnceEachGetTheirOwnReplies)
{
    TempDir dir;
    // File i has i * 10 + 1 bytes, so the sizes run 1, 11, 21 up to 71. A reply that reached the
    // wrong thread would show as a wrong size.
    for (int i = 0; i < 8; ++i)
        WriteFile(dir.File("f" + std::to_string(i)), std::string(i * 10 + 1, 'x'));
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    // Set before any thread starts. With one id for each request, 16 ids remain up to 0xFFFFFFFF,
    // and the rest of the 8 * 40 = 320 requests run after the wrap.
    s->SetNextRequestId(0xFFFFFFF0); // the ids wrap to 0 on the way
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 40; ++n) {
                // Declared inside the loop so that a size left by an earlier reply cannot hide a
                // missing one.
                FileAttributes attributes;
                const SftpStatus status = s->Stat(W("f" + std::to_string(i)), 0, attributes, kWait);
                if (status.code != 0 || attributes.size != static_cast<uint64_t>(i * 10 + 1))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Requests, AfterCloseAllEveryRequestGetsStatus6WithoutTraffic)
{
    LoggedPeer peer(3);
    ASSERT_TRUE(peer.session.Ready());
    peer.session->CloseAll();
    FileAttributes attributes;
    std::thread other([&] { EXPECT_EQ(peer.session->Stat(W("x"), 0, attributes, kWait).code, SFTP::FX_NO_CONNECTION); });
    other.join();
    PendingRequest open;
    // IssueOpen still answers true on a closed session: the request is completed on the spot with
    // a status, so the test reads it without waiting for a reply.
    EXPECT_TRUE(peer.session->IssueOpen(W("x"), SFTP::FXF_READ, FileAttributes(), open));
    ASSERT_NE(open.Status(), nullptr);
    EXPECT_EQ(open.Status()->status.code, SFTP::FX_NO_CONNECTION);
    // The one line is the INIT of the negotiation, with the version the client offered and not the
    // 3 that was settled on. Any further line would be traffic after CloseAll.
    EXPECT_EQ(peer.Log(), std::vector<std::string>{"INIT 4"});
}

TEST(Requests, AStatTimesOutAndTheLateReplyDisturbsNothing)
{
    // The peer holds back the HANDLE reply until after the 50 ms of the OpenDir have passed. No
    // caller is left to close that handle, so the session has to send the CLOSE itself or the
    // handle would stay open at the server.
    LoggedPeer peer(4, {"--fault", "delayed-handle"});
    ASSERT_TRUE(peer.session.Ready());
    std::filesystem::create_directory(peer.dir.File("d"));
    std::string handle;
    EXPECT_EQ(peer.session->OpenDir(W("d"), handle, 50).code, SFTP::StatusTimeout);
    widestring canonical;
    // The held HANDLE arrives before this reply; the session closes it unasked.
    EXPECT_EQ(peer.session->RealPath(W("a"), canonical, kWait).code, 0u);
    // The CLOSE goes out when the late HANDLE is parsed, which can be after the first RealPath was
    // sent. This second round trip follows it, so once its reply is here the peer has read the
    // CLOSE and the log can be checked.
    EXPECT_EQ(peer.session->RealPath(W("b"), canonical, kWait).code, 0u);
    EXPECT_EQ(canonical, W("/b"));
    EXPECT_TRUE(Contains(peer.Log(), "CLOSE h0"));
}

struct FaultCase {
    const char* fault;
    int version;
    const char* request; // "realpath", "stat" or "open"
    // The message alone, without the "protocol error: " that the session's log puts before it.
    const char* error;
};

class Faults : public testing::TestWithParam<FaultCase> {};

// Negotiation must still succeed under each fault; the bad reply comes to the first request after
// it. The request is chosen to lead the session into the parser that has to notice the fault.
TEST_P(Faults, HostileRepliesEndTheSessionAndFailTheWaiter)
{
    const FaultCase& c = GetParam();
    LoggedPeer peer(c.version, {"--fault", c.fault});
    ASSERT_TRUE(peer.session.Ready());
    WriteFile(peer.dir.File("f"), "x");
    SftpStatus status;
    FileAttributes attributes;
    widestring canonical;
    const std::string request = c.request;
    if (request == "realpath") {
        status = peer.session->RealPath(W("f"), canonical, kWait);
    } else if (request == "stat") {
        status = peer.session->Stat(W("f"), 0, attributes, kWait);
    } else {
        PendingRequest open;
        peer.session->IssueOpen(W("f"), SFTP::FXF_READ, FileAttributes(), open);
        SFTP::DravoManager2::WaitForReply(open, kWait);
        // The failure reaches an issued request as a status, although the request was waiting for
        // a handle.
        status = open.Status()->status;
    }
    // A session that did not end would keep the waiter until its time-out (and, for a huge
    // length, buffer what the server sends without bound).
    ASSERT_EQ(status.code, SFTP::FX_CONNECTION_LOST) << c.fault;
    // The waiter may be released before the error is recorded. The end event is set after the
    // record, so waiting for it keeps the log check from running too early.
    peer.session.WaitEnded();
    EXPECT_TRUE(peer.session.Log().Saw(std::string("protocol error: ") + c.error)) << peer.session.Log().Last();
    EXPECT_TRUE(peer.session->IsClosed());
}

const FaultCase kFaults[] = {
    {"unknown-id", 3, "stat", "Invalid packet id."},
    {"wrong-type", 3, "open", "Unexpected packet type."},
    {"name-empty", 3, "realpath", "Empty SSH_FXP_NAME packet."},
    {"name-two", 4, "realpath", "Unexpected SSH_FXP_NAME packet data."},
    {"name-count", 3, "realpath", "Unexpected end of packet."},
    {"acl-count", 4, "stat", "Unexpected end of packet."},
    {"ext-count", 3, "stat", "Unexpected end of packet."},
    {"extra-bytes", 3, "stat", "Unexpected packet data."},
    {"string-overrun", 3, "stat", "Unexpected end of packet."},
    {"status-short", 3, "stat", "Unexpected end of packet."},
    {"huge-length", 3, "stat", "Invalid packet length."},
};
INSTANTIATE_TEST_SUITE_P(ScriptedPeer, Faults, testing::ValuesIn(kFaults));

// The parameterised tests above are registered as "ScriptedPeer/Faults", so this plain test can
// use the suite name "Faults" without mixing two fixtures in one suite.
TEST(Faults, AServerThatEndsItsOutputClosesTheSessionAndFailsThePendingRequest)
{
    LoggedPeer peer(3, {"--fault", "eof"});
    ASSERT_TRUE(peer.session.Ready());
    FileAttributes attributes;
    EXPECT_EQ(peer.session->Stat(W("f"), 0, attributes, kWait).code, SFTP::FX_CONNECTION_LOST);
    peer.session.WaitEnded();
    const std::vector<std::string> events = peer.session.Log().Events();
    // Only the tail is compared. Stepping back two is in range because the negotiation that
    // Ready() waited for has already recorded several events.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()), (std::vector<std::string>{"eof", "closed"}));
}

TEST(ServerListingLines, SynthesisedLinesMatchSftpServersOwnLongNames)
{
    // Fixed before the server child starts, so that the dates in the listing lines do not depend
    // on the zone of the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    TempDir dir;
    WriteFile(dir.File("plain"), std::string(1234, 'x'));
    std::filesystem::create_directory(dir.File("sub"));
    SeamSession s(SftpServer(dir.Path()));
    ASSERT_TRUE(s.Ready());
    std::string handle;
    ASSERT_EQ(s->OpenDir(W("."), handle, kWait).code, 0u);
    PendingRequest readdir;
    s->IssueReaddir(handle, readdir);
    ASSERT_TRUE(SFTP::DravoManager2::WaitForReply(readdir, kWait));
    ASSERT_NE(readdir.Name(), nullptr);
    int compared = 0;
    for (const SFTP::NameEntry& entry : readdir.Name()->entries) {
        // The server also lists "." and "..", which the test did not create, so they are left out
        // of the comparison.
        if (entry.filename != W("plain") && entry.filename != W("sub"))
            continue;
        utf8string name;
        WideToUtf8(entry.filename, name);
        const std::string ours = SFTP::FormatListingLine(entry.attrs, name);
        utf8string theirs;
        WideToUtf8(entry.longname, theirs);
        // type and permissions, size, date and name agree; the link count and owner columns differ
        EXPECT_EQ(ours.substr(0, 10), theirs.substr(0, 10));
        // The date takes 12 characters and a space follows it, hence 13. For "plain" the last 5 +
        // 13 = 18 characters of both lines are compared, which leaves out the columns whose widths
        // differ.
        EXPECT_EQ(ours.substr(ours.size() - name.size() - 13), theirs.substr(theirs.size() - name.size() - 13));
        EXPECT_NE(theirs.find(std::to_string(entry.attrs.size)), std::string::npos);
        EXPECT_EQ(entry.attrs.type, name == "sub" ? SFTP::TYPE_DIRECTORY : SFTP::TYPE_REGULAR);
        ++compared;
    }
    // Without this count the test would pass if the listing had held neither entry.
    EXPECT_EQ(compared, 2);
}

} // namespace
