// The proxy registry record (every failure text, the forward-compatible tail), the DNS-name
// check, the bypass list, and what a connection takes from the settings.
#include "clientcfg/tests/ProxyRecordWriter.h"
#include "clientcfg/tests/RegistryFileOverride.h"

#include "ssh2/sshlib/ConnectingSocket.h"
#include "foundation/NetAddress.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CryptoPP::ByteQueue ProxyQueueOf(const std::string& bytes)
{
    CryptoPP::ByteQueue queue;
    queue.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return queue;
}

// Peek copies without consuming, so the queue inside a record, such as its extension data, is
// unchanged after the check.
std::string BytesOf(const CryptoPP::ByteQueue& queue)
{
    std::string bytes(static_cast<size_t>(queue.MaxRetrievable()), '\0');
    queue.Peek(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
    return bytes;
}

// The decode's failure text, or "" when the record decodes.
template <class Record>
std::string RecordDecodeFailure(Record& record, const std::string& bytes)
{
    // Each call decodes from a fresh queue. Only InvalidDataFormat is turned into text; an
    // exception of another type escapes and fails the test.
    CryptoPP::ByteQueue queue = ProxyQueueOf(bytes);
    try {
        record.Decode(queue);
        return "";
    } catch (const CryptoPP::InvalidDataFormat& e) {
        return e.GetWhat();
    }
}

// Each test starts with an empty registry file of its own, which is what the test for a missing
// value relies on.
class ProxyRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testsupport::MakeTempTree("clientcfg-proxy");
        m_registry.emplace(m_dir + "/registry.sqlite");
    }
    void TearDown() override
    {
        // The registry file must be released before the directory around it is deleted.
        m_registry.reset();
        testsupport::RemoveTempTree(m_dir);
    }
    std::string m_dir;
    std::optional<RegistryFileOverride> m_registry;
};

TEST(ProxyRecord, FailureTexts)
{
    // Format, revision and flag (3), server (4 + 9), port (4), type (1), user (4 + 1), password length (4).
    std::string damaged = ProxyRecord({.user = "u", .password = "pw"});
    // The parts listed above add up to 3 + 13 + 4 + 1 + 5 + 4 = 30, the offset of the sealed
    // password's first byte. Flipping a bit 25 bytes further leaves all lengths intact, so the
    // decode gets as far as the password before it fails.
    damaged[30 + 25] ^= 1; // a byte inside the sealed password
    // An IPv4 body has to be exactly 5 bytes: 6 give "unexpected data" and 4 give "premature end
    // of data". The same two texts serve the record as a whole, where revision 0 allows nothing
    // after the bypass list.
    const struct {
        const char* what;
        std::string bytes;
        const char* text;
    } rows[] = {
        {"empty value", "", "premature end of data"},
        {"proxy type 3", ProxyRecord({.type = 3}), "invalid proxy type"},
        {"revision 0 with a byte after the bypass list", ProxyRecord({.tail = "x"}), "unexpected data"},
        {"unknown bypass record type", ProxyRecord({.bypass = {{5, ""}}}), "invalid proxy bypass address type"},
        {"IPv4 body of 6 bytes", ProxyRecord({.bypass = {{0, Ip4Body(1, 8) + "x"}}}), "unexpected data"},
        {"IPv4 body of 4 bytes", ProxyRecord({.bypass = {{0, Ip4Body(1, 8).substr(0, 4)}}}), "premature end of data"},
        {"DNS body led by a hyphen", ProxyRecord({.bypass = {{2, "-a.example"}}}), "invalid dns name"},
        {"bypass count beyond the entries", ProxyRecord({}).substr(0, ProxyRecord({}).size() - 4) + "\x00\x00\x00\x02",
         "premature end of data"},
    };
    for (const auto& row : rows) {
        // A new record for each row keeps a failed decode from leaving fields behind for the next.
        ProxySettingsRecord record;
        EXPECT_EQ(RecordDecodeFailure(record, row.bytes), row.text) << row.what;
    }
    ProxySettingsRecord record;
    const std::string passwordFailure = RecordDecodeFailure(record, damaged);
    // Only the error marker is looked for here, while the table above compares whole texts.
    EXPECT_NE(passwordFailure.find("[Error] "), std::string::npos) << passwordFailure;
}

TEST(ProxyRecord, EveryTruncationFailsCleanly)
{
    // The record has a user, a sealed password and both supported kinds of bypass entry, so the
    // cuts fall inside numbers, lengths, strings and list entries.
    const std::string full = ProxyRecord(
        {.user = "user", .password = "secret", .bypass = {{0, Ip4Body(0x0A010000, 16)}, {2, "*.example.org"}}});
    ProxySettingsRecord whole;
    // The uncut record must decode first; otherwise the failures below could have another cause
    // than the cut.
    ASSERT_EQ(RecordDecodeFailure(whole, full), "");
    // Each proper prefix is tried, from no bytes to one byte short. A cut inside the sealed
    // password must also report missing data, not a password error.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        ProxySettingsRecord record;
        EXPECT_EQ(RecordDecodeFailure(record, full.substr(0, cut)), "premature end of data") << cut;
    }
}

TEST(ProxyRecord, DecodesEveryFieldAndSkipsUnsupportedEntries)
{
    // The middle bypass entry has type 1 and a 16-byte body. It is skipped without an error,
    // unlike the unknown type 5 in the failure table.
    const std::string bytes = ProxyRecord({.server = "proxy.example", .port = 3128, .type = 2, .user = "alice",
                                           .password = "open sesame", .resolveLocally = true,
                                           .bypass = {{0, Ip4Body(0x0A010000, 16)}, {1, "sixteen bytes..."}, {2, "*.lan"}}});
    ProxySettingsRecord record;
    ASSERT_EQ(RecordDecodeFailure(record, bytes), "");
    EXPECT_TRUE(record.useProxy);
    EXPECT_EQ(record.proxyServer, "proxy.example");
    EXPECT_EQ(record.proxyPort, 3128u);
    EXPECT_EQ(record.proxyType, 2u);
    EXPECT_EQ(record.proxyUsername, "alice");
    EXPECT_TRUE(record.resolveLocally);
    // Three entries were written and two remain, in their original order.
    ASSERT_EQ(record.bypassList.size(), 2u);
    EXPECT_EQ(record.bypassList[0]->ToText(), "10.1.0.0/16");
    EXPECT_EQ(record.bypassList[1]->ToText(), "*.lan");
    WipedBuffer plain;
    std::vector<std::string> errors;
    // The password stays sealed in the record after decoding. RevealInto puts the clear text into
    // the caller's buffer and leaves the record's own plain field empty.
    ASSERT_TRUE(record.proxyPassword.RevealInto(plain, errors));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data()), plain.size()), "open sesame");
    EXPECT_TRUE(record.proxyPassword.plain.empty());
    // Encode writes the record back as read, but for the dropped entry.
    EXPECT_EQ(BytesOf(record.Encode()).size(), bytes.size() - (1 + 4 + 16));
}

TEST(ProxyRecord, NewerRevisionKeepsItsTail)
{
    // A nonzero format byte counts as a newer record just as a nonzero revision does: format 1
    // with revision 0 is also read as revision 1. Bytes after the bypass list are then kept as
    // extension data, while revision 0 refuses them.
    for (const auto& [format, revision] : {std::pair{0u, 1u}, std::pair{1u, 0u}}) {
        const std::string bytes = ProxyRecord({.format = format, .revision = revision, .tail = "\x01future"});
        ProxySettingsRecord record;
        ASSERT_EQ(RecordDecodeFailure(record, bytes), "") << format << revision;
        EXPECT_EQ(record.revision, 1);
        EXPECT_EQ(BytesOf(record.extensionData), "\x01future");
        // Written back with format byte 0 and the revision, tail at the end.
        EXPECT_EQ(BytesOf(record.Encode()), ProxyRecord({.revision = 1, .tail = "\x01future"}));
    }
}

TEST(ProxyRecord, PortCheckBelongsToTheSettings)
{
    // The port field is four bytes wide and can hold 65536. Decode takes any value, and the range
    // is checked only when ProxySettings loads the record.
    for (uint32_t port : {0u, 65536u}) {
        const std::string bytes = ProxyRecord({.port = port});
        ProxySettingsRecord record;
        EXPECT_EQ(RecordDecodeFailure(record, bytes), "") << port;
    }
    EXPECT_EQ(ProxyTypeName(0), "SOCKSv4");
    EXPECT_EQ(ProxyTypeName(2), "HTTP");
    // A type past the known 0 to 2 gets the name "none" and no error.
    EXPECT_EQ(ProxyTypeName(3), "none");
}

TEST(DnsName, Table)
{
    // These rows run with flag 1, which admits a wildcard. The asterisk must be the whole first
    // label, so "*.example.org" passes while "a.*.org" and "*example" do not. A label may not be
    // empty, nor begin or end with a hyphen.
    const struct {
        const char* name;
        bool valid;
    } rows[] = {
        {"example", true},     {"a.example-1.org", true}, {"*.example.org", true}, {"*", true},
        {"x1.y2", true},       {"-a.org", false},         {".a.org", false},       {"a.org-", false},
        {"a.org.", false},     {"a..org", false},         {"a.*.org", false},      {"*example", false},
        {"a-.org", false},     {"", false},               {"a_b", false},          {"\xc3\xa9t\xc3\xa9", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsValidDnsName(1, row.name, strlen(row.name)), row.valid) << row.name;
    // The total limit is 253 bytes. This name is a single label, so its acceptance also shows that
    // label length has no limit of its own here.
    const std::string longest(253, 'a');
    EXPECT_TRUE(IsValidDnsName(1, longest.data(), longest.size()));
    EXPECT_FALSE(IsValidDnsName(1, (longest + "a").data(), 254));
    EXPECT_FALSE(IsValidDnsName(0, "*.a", 3));                 // no wildcard without flag 1
    EXPECT_TRUE(IsValidDnsName(2, "\xc3\xa9t\xc3\xa9", 5));    // non-ASCII with flag 2
    EXPECT_FALSE(IsValidDnsName(2, "\xc3", 1));                // an incomplete sequence
    EXPECT_TRUE(IsValidDnsName(4, "a.", 2));                   // prefix mode
}

TEST(Bypass, Ip4Entries)
{
    // With a prefix of 16 only the upper half counts: 0x0A01FF07 reduces to 0x0A010000 and
    // matches, while 0x0A020001 reduces to 0x0A020000 and does not.
    const ProxyBypassIp4 net(0x0A010000, 16);
    EXPECT_TRUE(net.Matches(0x0A01FF07));
    EXPECT_FALSE(net.Matches(0x0A020001));
    EXPECT_EQ(net.ToText(), "10.1.0.0/16");
    EXPECT_EQ(ProxyBypassIp4(0x0A0102FF, 24).ToText(), "10.1.2.0/24");
    EXPECT_EQ(ProxyBypassIp4(0xC0A80001, 32).ToText(), "192.168.0.1");
    EXPECT_TRUE(ProxyBypassIp4(0xC0A80001, 32).Matches(0xC0A80001));
    EXPECT_FALSE(ProxyBypassIp4(0xC0A80001, 32).Matches(0xC0A80002));
    // Prefix 0 must match every address. It is the edge case for a mask built by shifting, because
    // shifting a 32-bit value by 32 is undefined in C++.
    EXPECT_TRUE(ProxyBypassIp4(0x01020304, 0).Matches(0xFFFFFFFF));
    EXPECT_EQ(ProxyBypassIp4(0x01020304, 0).ToText(), "0.0.0.0/0");
}

TEST(Bypass, DnsNameEntries)
{
    // A leading "*." covers the bare domain and subdomains at any depth, but only at a label
    // boundary, so "badexample.org" is no match. Letter case is ignored. The name must itself be a
    // valid ASCII DNS name: even "*" refuses "-invalid", and a trailing dot prevents a match.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } rows[] = {
        {"*.example.org", "example.org", true},     {"*.example.org", "a.b.example.org", true},
        {"*.example.org", "badexample.org", false}, {"*.EXAMPLE.org", "www.example.ORG", true},
        {"host.lan", "HOST.LAN", true},             {"host.lan", "a.host.lan", false},
        {"*", "anything.at.all", true},             {"*", "-invalid", false},
        {"host.lan", "host.lan.", false},           {"*.lan", "\xc3\xa9.lan", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ProxyBypassDnsName(row.pattern).Matches(row.name), row.matches) << row.pattern << " / " << row.name;
}

TEST_F(ProxyRegistry, MissingValueMeansNoProxy)
{
    // Nothing has been stored, and loading must fall back to defaults instead of throwing.
    ProxySettings settings(true);
    EXPECT_FALSE(settings.useProxy);
    EXPECT_EQ(settings.proxyPort, 1080u);
    NetAddress destination;
    destination.SetHost("example.org", 22);
    EXPECT_FALSE(settings.ShouldUseProxy(destination));
}

TEST_F(ProxyRegistry, LoadAppliesThePortCheck)
{
    StoreProxyRecord(ProxyRecord({.port = 0}));
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks only the exception's type. The inner handler compares the
                // text and throws again, so that the outer check still sees the exception.
                ProxySettings settings(true);
            } catch (const CryptoPP::InvalidDataFormat& e) {
                EXPECT_EQ(e.GetWhat(), "invalid proxy port");
                throw;
            }
        },
        CryptoPP::InvalidDataFormat);
}

TEST_F(ProxyRegistry, ShouldUseProxyAndApplyToConnection)
{
    StoreProxyRecord(ProxyRecord({.server = "proxy.lan", .port = 3128, .type = 1, .user = "alice", .password = "pw",
                                  .resolveLocally = true,
                                  .bypass = {{0, Ip4Body(0x0A000000, 8)}, {2, "*.intra.lan"}}}));
    ProxySettings settings(true);
    const struct {
        const char* host;
        bool proxied;
    } rows[] = {{"10.9.8.7", false}, {"11.0.0.1", true}, {"db.intra.lan", false}, {"INTRA.LAN", false},
                {"www.example.org", true}, {"\xc3\xa9.intra.lan", true}};
    for (const auto& row : rows) {
        NetAddress destination;
        destination.SetHost(row.host, 22);
        EXPECT_EQ(settings.ShouldUseProxy(destination), row.proxied) << row.host;
    }
    // An address with no host set gets no proxy, although the settings enable one.
    NetAddress none;
    EXPECT_FALSE(settings.ShouldUseProxy(none));

    NetAddress destination;
    destination.SetHost("www.example.org", 22);
    ConnectingSocket socket;
    ProxyUseInfo info;
    ASSERT_TRUE(settings.ApplyToConnection(destination, socket, info));
    EXPECT_TRUE(info.useProxy);
    EXPECT_EQ(info.proxyServer, "proxy.lan");
    EXPECT_EQ(info.proxyPort, 3128u);
    EXPECT_EQ(socket.m_proxyType, 1u);
    EXPECT_EQ(socket.m_proxyAddress.DnsNameText(), "proxy.lan");
    EXPECT_EQ(socket.m_proxyAddress.m_port, 3128u);
    EXPECT_EQ(socket.m_proxyUser, "alice");
    // The socket receives the address of the password inside the settings, not a copy, so the
    // settings must outlive the socket's use of it.
    EXPECT_EQ(socket.m_proxyPassword, &settings.proxyPassword);
    EXPECT_TRUE(socket.m_resolveLocally);

    NetAddress bypassed;
    bypassed.SetHost("10.0.0.1", 22);
    ConnectingSocket direct;
    ProxyUseInfo directInfo;
    // Set beforehand to show that ApplyToConnection clears the flag for a bypassed target rather
    // than leaving it as it was.
    directInfo.useProxy = true;
    EXPECT_FALSE(settings.ApplyToConnection(bypassed, direct, directInfo));
    EXPECT_FALSE(directInfo.useProxy);
    // No proxy address is what makes the socket connect directly.
    EXPECT_EQ(direct.m_proxyAddress.m_type, NetAddress::NONE);
}

TEST_F(ProxyRegistry, PasswordReachesTheSocketOnlyWhereItCanBeUsed)
{
    // The password is passed on only with type 1 or 2, a user name and a stored password, all
    // together. Type 0 is SOCKS4, which has no password field.
    const struct {
        unsigned type;
        const char* user;
        const char* password;
        bool withPassword;
    } rows[] = {{1, "alice", "pw", true}, {2, "alice", "pw", true}, {0, "alice", "pw", false},
                {1, "", "pw", false},     {1, "alice", "", false}};
    for (const auto& row : rows) {
        StoreProxyRecord(ProxyRecord({.type = row.type, .user = row.user, .password = row.password}));
        ProxySettings settings(true);
        NetAddress destination;
        destination.SetHost("example.org", 22);
        ConnectingSocket socket;
        ProxyUseInfo info;
        ASSERT_TRUE(settings.ApplyToConnection(destination, socket, info));
        EXPECT_EQ(socket.m_proxyPassword != nullptr, row.withPassword) << row.type << row.user << row.password;
        // The user name goes to the socket in every row, also where the password is held back.
        EXPECT_EQ(socket.m_proxyUser, row.user);
    }
    // The bypass list is empty, so only the useProxy flag can be what keeps the proxy out.
    StoreProxyRecord(ProxyRecord({.useProxy = false, .bypass = {}}));
    ProxySettings off(true);
    NetAddress destination;
    destination.SetHost("192.0.2.1", 22);
    EXPECT_FALSE(off.ShouldUseProxy(destination));
}

} // namespace
