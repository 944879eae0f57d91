// The session's own texts: server text filtered for the terminal, the key-exchange and algorithm
// lines, the GSS-API status lines, the closing lines of a failed socket, and the command line's host
// keys.
#include "clientcfg/HostKeyEntry.h"
#include "clientcfg/HostKeyStore.h"
#include "testsupport/clientcfg/ClientKeys.h"
#include "dravo/session/GssKexFailureReporter.h"
#include "dravo/session/SessionHostKeyHandler.h"
#include "dravo/session/SessionText.h"
#include "dravo/session/SocketEndLine.h"
#include "dravo/session/SshManager.h"
#include "testsupport/Files.h"
#include "testsupport/Processes.h"
#include "foundation/TextConversion.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/UserAuthHandler.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Checks the exact wording and filtering of the texts a session shows, and the verdict
// SessionHostKeyHandler gives on a server's host key. Most texts are compared as UTF-8, so they
// pass through Narrow first. The host key tests point SUITE_REGISTRY_FILE at a file in their own
// temporary directory before they touch a store, make an RSA key with ssh-keygen and build each
// variant from its blob. Their expected results are 0 for a known key, 1 for an unknown one and 2
// for a changed one.
std::string Narrow(const widestring& text)
{
    return std::string(ToUtf8String(text));
}

TEST(ServerText, KeepsPrintableTextTabsAndLineFeedsOnly)
{
    // ESC, BEL, CR, DEL and U+009B (the bytes C2 9B) are dropped one by one, so the printable rest
    // of an escape sequence, such as "]0;title", stays as harmless text. The literal is split
    // after \x07 and \x9b because the "b" and "2" that follow would otherwise be read as part of
    // the hex escape.
    EXPECT_EQ(Narrow(ServerText("a\x1b]0;title\x07" "b\r\nc\td\x7f\xc2\x9b" "2J\xc3\xa9")), "a]0;titleb\nc\td2J\xc3\xa9");
    // Neither byte can occur in valid UTF-8, and nothing is shown in their place.
    EXPECT_EQ(Narrow(ServerText("\xff\xfe")), "");
}

// A banner goes out in pieces that end after a line feed or after 2000 characters.
TEST(ServerText, BannerPiecesEndAtLineFeedsOrAfter2000Characters)
{
    struct Case {
        widestring text;
        std::vector<size_t> sizes;
    };
    // With 1999 characters in front, a line feed is the 2000th character, so both limits meet and
    // "\nb" gives 2000 and 1. With "bc\n" the cut falls after the "b", which leaves "c\n" as a
    // piece of 2.
    const std::u16string line(1999, u'a');
    const Case cases[] = {
        {widestring(std::u16string(5000, u'x').c_str()), {2000, 2000, 1000}},
        {widestring(u"one\ntwo\n"), {4, 4}},
        {widestring((line + u"\nb").c_str()), {2000, 1}},
        {widestring((line + u"bc\n").c_str()), {2000, 2}},
        {widestring(), {}},
    };
    for (const Case& c : cases) {
        std::vector<size_t> sizes;
        widestring joined;
        for (const widestring& piece : BannerPieces(c.text)) {
            sizes.push_back(piece.size());
            joined.append(piece);
        }
        EXPECT_EQ(sizes, c.sizes) << c.text.size();
        // The pieces put together must be the input again, line feeds included. Empty text yields
        // no piece at all, not one empty piece.
        EXPECT_EQ(joined, c.text);
    }
}

TEST(GssStatus, MessageTrimmedAndOnePeriod)
{
    // A message of blanks alone counts as none, so the "message:" part is left out as well. In the
    // second case the message brings its own period, and the line must still end in just one.
    EXPECT_EQ(Narrow(FormatGssStatus(u"GSS key exchanged failed.", 1, 2, " \t ")),
              "GSS key exchanged failed. Major status: 1, minor status: 2.");
    EXPECT_EQ(Narrow(FormatGssStatus(u"GSS key exchanged failed.", 851968, 7, " No credentials. \n")),
              "GSS key exchanged failed. Major status: 851968, minor status: 7, message: No credentials.");
}

TEST(SocketEndLine, OwnLinesForAbortAndTimeOutElseTheSystemsText)
{
    struct Case {
        int code;
        const char* line;
    };
    const Case cases[] = {
        {WSAECONNABORTED,
         "The connection has been terminated due to a time-out or other failure. [Error WSAECONNABORTED]."},
        {WSAETIMEDOUT, "The connection has been terminated because of a network failure or because the server failed "
                       "to respond. [Error WSAETIMEDOUT]."},
        {WSAECONNRESET, "Socket: recv operation failed with error 10054. An existing connection was forcibly closed "
                        "by the remote host."},
    };
    // The error is built by hand from an operation name and a code, so no socket is opened. The
    // first two codes replace the whole text, while the reset keeps the operation, the number and
    // the system's description.
    for (const Case& c : cases)
        EXPECT_EQ(SocketEndLine(CryptoPP::Socket::Err(INVALID_SOCKET, "recv", c.code)), c.line);
}

// Stands in for authentication because SessionEventReports needs a handler to be constructed. It
// starts nothing and reports every message as not handled.
class NoAuthentication : public SSH::UserAuthHandler {
public:
    void Start() override {}
    bool HandleMessage(CryptoPP::BufferedTransformation&) override { return false; }
};

// The event reports with their output kept: text and whether it was a warning or shown.
class RecordedReports : public SessionEventReports {
public:
    RecordedReports(SSH::Transport& transport, SSH::UserAuthHandler& auth) : SessionEventReports(transport, auth) {}
    void OutKexStarting(const widestring& text, bool warn) override { lines.push_back({Narrow(text), warn}); }
    void OutKexCompleted(const widestring& text, bool warn) override { lines.push_back({Narrow(text), warn}); }
    std::vector<std::pair<std::string, bool>> lines;
};

TEST(SessionEventReports, KeyExchangeLines)
{
    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 0x1900000, 10000, -1);
    NoAuthentication auth;
    RecordedReports reports(transport, auth);
    // The events are called directly, without a handshake. The first argument is the exchange
    // number, where 0 selects the "first" wording, and the second says who began it: 2 for the
    // server, 1 for the client. The 7 is neither, and only those lines carry the warning flag.
    reports.OnKexStarting(0, 0);
    reports.OnKexCompleted(0u, 0);
    reports.OnKexStarting(3, 2);
    reports.OnKexCompleted(3u, 2);
    reports.OnKexStarting(4, 1);
    reports.OnKexStarting(5, 7);
    reports.OnKexCompleted(5u, 7);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Starting first key exchange.", false},
        {"First key exchange completed.", false},
        {"Key exchange #3 started by server.", false},
        {"Key exchange #3 (started by server) completed.", false},
        {"Key exchange #4 started by client.", false},
        {"Initiation type unrecognized: Starting key exchange #5.", true},
        {"Initiation type unrecognized: key exchange #5 completed.", true},
    };
    EXPECT_EQ(reports.lines, expected);
}

// A new RSA key's public blob, its files in dir.
CryptoPP::SecByteBlock NewKeyBlob(const testsupport::TempDir& dir)
{
    // The empty passphrase keeps ssh-keygen from prompting, which would stall the test.
    testsupport::Shell("ssh-keygen -q -t rsa -b 1024 -N '' -f " + dir.File("key"));
    const std::string line = testsupport::ReadFile(dir.File("key.pub"));
    // Takes the field between the first and the last space. For "ssh-rsa AAAA me@pc" the spaces
    // are at 7 and 12, so 4 characters from index 8 are taken. This relies on a key comment
    // without spaces.
    const std::string base64 = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    std::string decoded;
    // Passing true pumps the whole input inside the constructor, so decoded is complete once this
    // statement ends. The source owns the decoder and the sink, but not the string they write to.
    CryptoPP::StringSource(base64, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(decoded.data()), decoded.size());
}

// The command line's keys decide before the registry; -noRegistry leaves unknown keys unknown.
TEST(SessionHostKeyHandler, CommandLineKeys)
{
    testsupport::TempDir dir;
    ::setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
    const CryptoPP::SecByteBlock blob = NewKeyBlob(dir);
    const utf8string host = keytest::U8("server.example");
    const HostKeyEntry server(host, 22, blob);
    const std::string md5 = server.GetMd5Fingerprint();
    std::string upper = md5;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

    struct Case {
        const char* what;
        HostKeyAcceptSettings settings;
        int result;
    };
    HostKeyAcceptSettings byMd5;
    byMd5.noRegistry = true;
    byMd5.md5Fingerprints = {ascstring(md5.c_str())};
    HostKeyAcceptSettings byUpperMd5 = byMd5;
    // The same fingerprint in capitals is expected to stay unknown, which pins the comparison as
    // case-sensitive.
    byUpperMd5.md5Fingerprints = {ascstring(upper.c_str())};
    HostKeyAcceptSettings byBubbleBabble;
    byBubbleBabble.noRegistry = true;
    byBubbleBabble.bubbleBabbles = {ascstring(server.GetBubbleBabble().c_str())};
    HostKeyAcceptSettings byKeyFile;
    byKeyFile.noRegistry = true;
    std::string path = dir.File("key.pub");
    byKeyFile.hostKeyFile.assign(path.begin(), path.end());
    HostKeyAcceptSettings otherKeyListed;
    otherKeyListed.noRegistry = true;
    CryptoPP::SecByteBlock other(blob);
    // Flipping one bit in the last byte leaves the length and the algorithm name at the front
    // unchanged, so the entry differs from the server's in key material only.
    other[other.size() - 1] ^= 1;
    otherKeyListed.hostKeyEntries.emplace_back(host, 22, other);
    HostKeyAcceptSettings nothing;
    nothing.noRegistry = true;
    const Case cases[] = {
        {"md5", byMd5, 0},           {"md5 in upper case", byUpperMd5, 1}, {"bubble-babble", byBubbleBabble, 0},
        {"key file", byKeyFile, 0},  {"other key listed", otherKeyListed, 2}, {"nothing", nothing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionHostKeyHandler handler(host, 22, c.settings, cpstring("app", 3, CP_ACP));
        EXPECT_EQ(handler.IsHostKeyKnown(server), c.result);
        // All these settings have noRegistry set, so there is no store to save a key to. The
        // registry test below expects the opposite.
        EXPECT_FALSE(handler.CanSaveHostKeys());
    }
}

// The registry store decides last: the server's key stored is known (0), another key stored for its
// host, port and algorithm is changed (2), none is unknown (1). A key the command line accepts stays
// accepted, and another key listed for the host is outweighed only by the server's very key stored.
TEST(SessionHostKeyHandler, RegistryStoreKnownUnknownChanged)
{
    testsupport::TempDir dir;
    ::setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
    const CryptoPP::SecByteBlock blob = NewKeyBlob(dir);
    CryptoPP::SecByteBlock other(blob);
    other[other.size() - 1] ^= 1;
    const utf8string host = keytest::U8("server.example");
    const HostKeyEntry server(host, 22, blob);

    // Default settings list no key, so the store alone decides in the cases that use them.
    const HostKeyAcceptSettings registry;
    HostKeyAcceptSettings byMd5;
    byMd5.md5Fingerprints = {ascstring(server.GetMd5Fingerprint().c_str())};
    HostKeyAcceptSettings otherListed;
    otherListed.hostKeyEntries.emplace_back(host, 22, other);
    struct Case {
        const char* what;
        const char* storedHost; // nothing stored when null
        DWORD storedPort;
        // The cases refer to the blobs and settings above instead of copying them, so those must
        // be declared first and outlive the table.
        const CryptoPP::SecByteBlock& storedKey;
        const HostKeyAcceptSettings& settings;
        int result;
    } cases[] = {
        {"nothing stored", nullptr, 22, blob, registry, 1},
        {"the server's key stored", "server.example", 22, blob, registry, 0},
        {"the server's key stored under the host in capitals", "SERVER.Example", 22, blob, registry, 0},
        {"another key stored", "server.example", 22, other, registry, 2},
        {"another key stored for another port", "server.example", 2222, other, registry, 1},
        {"another key stored, the fingerprint given", "server.example", 22, other, byMd5, 0},
        {"another key listed, nothing stored", nullptr, 22, blob, otherListed, 2},
        {"another key listed, the server's key stored", "server.example", 22, blob, otherListed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<HostKeyEntry> stored;
        if (c.storedHost) {
            stored.emplace(keytest::U8(c.storedHost), c.storedPort, c.storedKey);
            // The key has to be in the store before the handler is asked. A different key under
            // port 2222 must not make the key for port 22 count as changed, and the host is
            // matched regardless of case.
            HostKeyStore(HostKeyStorePath).Save(*stored);
        }
        SessionHostKeyHandler handler(host, 22, c.settings, cpstring("app", 3, CP_ACP));
        EXPECT_EQ(handler.IsHostKeyKnown(server), c.result);
        EXPECT_TRUE(handler.CanSaveHostKeys());
        // The cases share one registry file, so a key left behind would change the next verdict. A
        // failed EXPECT does not leave the loop, so this still runs.
        if (stored)
            keytest::DeleteRegistryValue(HostKeyStorePath, HostKeyStore::GetValueName(HostKeyReference(*stored)));
    }
}

} // namespace
