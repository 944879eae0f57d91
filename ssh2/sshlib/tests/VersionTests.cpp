// The client's identification line and the parsing of the server's.
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

// Gives the text of the refusal, or "accepted" when the constructor does not throw, so both
// outcomes can be compared as strings.
std::string InvalidDataText(const std::string& appNameAndVersion)
{
    try {
        SSH::VersionInfo own(appNameAndVersion, false);
    } catch (const CryptoPP::InvalidDataFormat& e) {
        return e.what();
    }
    return "accepted";
}

TEST(OwnVersion, ComposesTheLineFromTheTrimmedApplicationText)
{
    const SSH::VersionInfo own("  dravo 4.1 ", false);
    EXPECT_EQ(own.protoVersion, "2.0");
    EXPECT_EQ(own.softwareVersion, "1.73");
    EXPECT_EQ(own.comments, "sshlib: dravo 4.1");
    EXPECT_EQ(own.versionLine, "SSH-2.0-1.73 sshlib: dravo 4.1");
    // The flag changes only the software version in the line, here to 9.99.
    EXPECT_EQ(SSH::VersionInfo("x", true).versionLine, "SSH-2.0-9.99 sshlib: x");
}

// Trimming comes before the emptiness check, so blanks alone count as empty. It removes spaces but
// not a tab, which is then refused as a control character, as are DEL and bytes outside ASCII.
TEST(OwnVersion, RefusesBadApplicationTexts)
{
    EXPECT_EQ(InvalidDataText("   "), "appNameAndVersion must not be empty");
    EXPECT_EQ(InvalidDataText(""), "appNameAndVersion must not be empty");
    EXPECT_EQ(InvalidDataText("app\t"), "appNameAndVersion contains invalid characters");
    EXPECT_EQ(InvalidDataText("app\x7f"), "appNameAndVersion contains invalid characters");
    EXPECT_EQ(InvalidDataText("caf\xc3\xa9"), "appNameAndVersion contains invalid characters");
    // "SSH-2.0-1.73 sshlib: " is 21 bytes; the line may have 253.
    EXPECT_EQ(InvalidDataText(std::string(232, 'a')), "accepted");
    // 21 + 233 = 254 bytes, which with CR LF would exceed the protocol's limit of 255 for an
    // identification line.
    EXPECT_EQ(InvalidDataText(std::string(233, 'a')), "appNameAndVersion is too large");
}

struct ServerLine {
    const char* line;
    bool accepted;
    const char* protoVersion;
    const char* softwareVersion;
    const char* comments;
};

// Accepted are 1.99, which announces 2.0 support, and versions from 2.0 up. The version must be a
// complete number, so "1.99x" fails, while the software part and the line end may be missing.
const ServerLine kServerLines[] = {
    {"SSH-2.0-x\r\n", true, "2.0", "x", ""},
    {"SSH-1.99-x\r\n", true, "1.99", "x", ""},
    {"SSH-3.0-x\n", true, "3.0", "x", ""},
    {"SSH-2.0-Server_1.0 extra words\r\n", true, "2.0", "Server_1.0", "extra words"},
    {"SSH-2.0-Server", true, "2.0", "Server", ""},
    {"SSH-2.0\r\n", true, "2.0", "", ""},
    {"SSH-1.5-x\r\n", false, "", "", ""},
    {"SSH--x\r\n", false, "", "", ""},
    {"SSH-1.99x-y\r\n", false, "", "", ""},
    {"SSH-\r\n", false, "", "", ""},
    {"SSH-abc-x\r\n", false, "", "", ""},
};

class ServerVersion : public testing::TestWithParam<ServerLine> {};

// An unsupported version in an SSH line throws; a supported one gives a value.
TEST_P(ServerVersion, SplitsSupportedLinesAndRefusesOthers)
{
    const ServerLine& c = GetParam();
    if (!c.accepted) {
        try {
            SSH::ParseServerVersionLine(c.line);
            FAIL() << c.line;
        } catch (const SSH::CauseToDisconnect& e) {
            EXPECT_EQ(e.ReasonCode(), SSH::DisconnectProtocolError);
            EXPECT_EQ(e.Description(), "protocol version not supported");
        }
        return;
    }
    const std::optional<SSH::VersionInfo> server = SSH::ParseServerVersionLine(c.line);
    ASSERT_TRUE(server.has_value());
    EXPECT_EQ(server->protoVersion, c.protoVersion);
    EXPECT_EQ(server->softwareVersion, c.softwareVersion);
    EXPECT_EQ(server->comments, c.comments);
    const std::string line = c.line;
    // The line is kept without its CR LF, the form the exchange hash needs. Without a line end,
    // find_first_of gives npos and substr takes everything.
    EXPECT_EQ(server->versionLine, line.substr(0, line.find_first_of("\r\n")));
}

INSTANTIATE_TEST_SUITE_P(Lines, ServerVersion, testing::ValuesIn(kServerLines));

// Servers may send other text before their identification, so a line not starting with exactly
// "SSH-" gives no value instead of an error.
TEST(ServerVersionLine, OtherLinesAreIgnoredEvenWithSshInside)
{
    EXPECT_FALSE(SSH::ParseServerVersionLine("Welcome to SSH-2.0-x\r\n").has_value());
    EXPECT_FALSE(SSH::ParseServerVersionLine("ssh-2.0-x\r\n").has_value());
    EXPECT_FALSE(SSH::ParseServerVersionLine("\r\n").has_value());
}

// The name must end the comments or be followed by a separator such as ':' or '-'; a letter,
// digit, control character or non-ASCII byte after it does not count.
TEST(VersionTests, SshlibPeerIsRecognisedFromTheComments)
{
    for (const char* yes : {"sshlib", "sshlib: app", "sshlib-2"})
        EXPECT_TRUE(SSH::VersionInfo("2.0", "1", yes, "").IsSshlibPeer()) << yes;
    for (const char* no : {"sshlibx", "sshlib2", "ssh", "sshlib\t", "sshlib\x7f", "sshlib\xc3", ""})
        EXPECT_FALSE(SSH::VersionInfo("2.0", "1", no, "").IsSshlibPeer()) << no;
}

// "X-Windows" and "XWindows" name the window system and are excluded, but lower-case "x-windows"
// still matches.
TEST(VersionTests, WindowsServersAreRecognised)
{
    EXPECT_TRUE(SSH::IsWindowsServer("WINDOWS"));
    EXPECT_TRUE(SSH::IsWindowsServer("Pellmar on x-windows"));
    EXPECT_FALSE(SSH::IsWindowsServer("X-Windows"));
    EXPECT_FALSE(SSH::IsWindowsServer("XWindows server"));
    EXPECT_FALSE(SSH::IsWindowsServer(""));
}

} // namespace
