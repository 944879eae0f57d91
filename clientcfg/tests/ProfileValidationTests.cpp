// Validation of decoded profile records, the history limit and stored profile passwords.
#include "clientcfg/CorrindelProfile.h"
#include "clientcfg/StoredPassword.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/SecretBox.h"

#include <cryptopp_network/socket.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The destination port defaults to a valid 22, so a row that changes only the listen port cannot
// fail on the destination by accident.
PortForwardingEntry Forwarding(DWORD address, const char* listenPort, const char* destinationPort = "22")
{
    PortForwardingEntry entry;
    entry.listenInterface.Set(address);
    entry.listenPort = listenPort;
    entry.destinationHost = "target";
    entry.destinationPort = destinationPort;
    return entry;
}

// Starts from a default record, applies one change and turns the null that means no failure into
// "", so EXPECT_STREQ can compare valid and invalid rows alike. The record is gone when the caller
// reads the result, so the failure text must not live inside it.
const char* Failure(const std::function<void(ProfileSettings&)>& change)
{
    ProfileSettings record;
    change(record);
    const char* failure = FirstValidationFailure(record);
    return failure ? failure : "";
}

constexpr DWORD kAny = 0;
constexpr DWORD kLocal = 0x7F000001;

// The "defaults" row is the baseline: because an unchanged record passes, the text found in
// another row comes from that row's own change. Limits are tested in pairs on both sides, such as
// port 65535 accepted and 65536 refused, or timeout 9999 accepted and 10000 refused.
TEST(ProfileValidation, Table)
{
    const struct {
        const char* what;
        std::function<void(ProfileSettings&)> change;
        const char* failure;
    } rows[] = {
        {"defaults", [](ProfileSettings&) {}, ""},
        {"port 0", [](ProfileSettings& r) { r.port = 0; }, "invalid server port"},
        {"port 65536", [](ProfileSettings& r) { r.port = 65536; }, "invalid server port"},
        {"port 1", [](ProfileSettings& r) { r.port = 1; }, ""},
        {"port 65535", [](ProfileSettings& r) { r.port = 65535; }, ""},
        {"initial method 5", [](ProfileSettings& r) { r.initialMethod = 5; }, "invalid initial authentication method"},
        {"auto reconnect 3", [](ProfileSettings& r) { r.autoReconnect = 3; }, "invalid auto reconnection"},
        {"timeout 9999", [](ProfileSettings& r) { r.reconnectTimeout = 9999; }, ""},
        {"timeout 10000", [](ProfileSettings& r) { r.reconnectTimeout = 10000; }, "invalid reconnection timeout"},
        {"Remote Desktop port 0", [](ProfileSettings& r) { r.remoteDesktopPort = 0; }, "invalid Remote Desktop server port"},
        {"listen port 0", [](ProfileSettings& r) { r.c2sForwardings = {Forwarding(kLocal, "0")}; },
         "invalid C2S Port Forwarding listen port"},
        {"listen port 65536 is no port, not port 0",
         [](ProfileSettings& r) { r.c2sForwardings = {Forwarding(kLocal, "65536")}; },
         "invalid C2S Port Forwarding listen port"},
        {"listen port 65537 is no port, not port 1",
         [](ProfileSettings& r) { r.s2cForwardings = {Forwarding(kLocal, "65537")}; },
         "invalid S2C Port Forwarding listen port"},
        {"listen port by service name", [](ProfileSettings& r) { r.c2sForwardings = {Forwarding(kLocal, "ssh")}; }, ""},
        {"destination port 0", [](ProfileSettings& r) { r.s2cForwardings = {Forwarding(kLocal, "8080", "0")}; },
         "invalid S2C Port Forwarding destination port"},
        {"two C2S entries on one interface and port",
         [](ProfileSettings& r) { r.c2sForwardings = {Forwarding(kLocal, "8080"), Forwarding(kLocal, "8080")}; },
         "there are two C2S Port Forwarding entries attached to the same listening inteface and port"},
        {"the same entries, one in each list",
         [](ProfileSettings& r) {
             // Duplicates are looked for within one list only. The same interface and port in the
             // C2S and the S2C list do not clash.
             r.c2sForwardings = {Forwarding(kLocal, "8080")};
             r.s2cForwardings = {Forwarding(kLocal, "8080")};
         },
         ""},
        {"every interface, then one interface",
         [](ProfileSettings& r) { r.s2cForwardings = {Forwarding(kAny, "8080"), Forwarding(kLocal, "8080")}; },
         "there are two S2C Port Forwarding entries attached to the same listening inteface and port"},
        {"one interface, then every interface",
         [](ProfileSettings& r) { r.s2cForwardings = {Forwarding(kLocal, "8080"), Forwarding(kAny, "8080")}; }, ""},
        {"the same port by number and by name",
         [](ProfileSettings& r) { r.c2sForwardings = {Forwarding(kLocal, "22"), Forwarding(kLocal, "ssh")}; },
         "there are two C2S Port Forwarding entries attached to the same listening inteface and port"},
        {"SOCKS listen port 0 with the section off", [](ProfileSettings& r) { r.socksForwarding.listenPort = "0"; },
         "invalid SOCKS Forwarding listen port"},
        {"FTP bridge listen port 0", [](ProfileSettings& r) { r.ftpBridge.listenPort = "0"; }, "invalid FTP Bridge listen port"},
        {"host-key preference 3", [](ProfileSettings& r) { r.hostKeyPreference = 3; }, ""},
        {"host-key preference 4", [](ProfileSettings& r) { r.hostKeyPreference = 4; }, "invalid host key algorithm"},
        {"local mode 5", [](ProfileSettings& r) { r.localSide.transferMode = 5; }, ""},
        {"local mode 6", [](ProfileSettings& r) { r.localSide.transferMode = 6; }, "invalid local transfer mode"},
        {"remote mode 6", [](ProfileSettings& r) { r.remoteSide.transferMode = 6; }, "invalid remote transfer mode"},
    };
    // The row's label is printed on a mismatch, since the loop gives every row the same source
    // position.
    for (const auto& row : rows)
        EXPECT_STREQ(Failure(row.change), row.failure) << row.what;
}

// The second argument of Validate asks for an exception in place of a false result, and
// throwOnError on the profile asks for the same. Either one is enough to make an invalid record
// throw.
TEST(ProfileValidation, ResultOrExceptionAsAsked)
{
    ProfileSettings bad;
    bad.port = 0;
    CorrindelProfile profile;
    EXPECT_FALSE(profile.Validate(bad, false));
    EXPECT_TRUE(profile.Validate(ProfileSettings(), false));
    EXPECT_THROW(profile.Validate(bad, true), CorrindelProfile::Err);
    // From here on the profile's own flag wins: the next call passes false and must still throw.
    profile.throwOnError = true;
    EXPECT_THROW(profile.Validate(bad, false), CorrindelProfile::Err);
    // Port texts that are no decimal number and no known service end in the services look-up.
    for (const char* text : {"022", "", "no-such-service"}) {
        // These texts throw Socket::Err even for a caller that asked for a plain result, and the
        // type differs from CorrindelProfile::Err. A caller of Validate has to be ready for both.
        ProfileSettings record;
        record.ftpBridge.listenPort = text;
        EXPECT_THROW(profile.Validate(record, false), CryptoPP::Socket::Err) << text;
    }
}

TEST(ProfileHistory, TrimKeepsTheNewestThirty)
{
    TextHistory history;
    // Numbers 10 to 40 make 31 entries, one more than the limit, so exactly the lowest number has
    // to go.
    for (DWORD sequence = 10; sequence <= 40; ++sequence)
        history.entries["key" + std::to_string(sequence)] = {sequence, widestring(u"t")};
    history.Trim(kProfileHistoryLimit);
    ASSERT_EQ(history.entries.size(), 30u);
    // The entry numbered 10 is dropped and the other thirty are renumbered from 0 in their old
    // order: 11 becomes 0 and 40 becomes 29. The counter ends on the newest number in use, 29, and
    // not on the next free one.
    EXPECT_EQ(history.entries.count("key10"), 0u);
    EXPECT_EQ(history.entries.at("key11").sequence, 0u);
    EXPECT_EQ(history.entries.at("key40").sequence, 29u);
    EXPECT_EQ(history.counter, 29u);

    TextHistory empty;
    // With no entries there is no newest number, and the counter must come out as 0 rather than
    // wrap below it.
    empty.Trim(kProfileHistoryLimit);
    EXPECT_EQ(empty.counter, 0u);

    // Of entries sharing a number only the first in key order is renumbered.
    ModeHistory shared;
    // Three entries are far below the limit, so nothing is dropped, yet Trim still renumbers. The
    // number 5 is handed to "a" as 0, "b" keeps its 5, and 9 becomes 1 for "c". The counter
    // follows the distinct numbers and ends at 1, below the number "b" still holds.
    shared.entries = {{"a", {5, 1}}, {"b", {5, 2}}, {"c", {9, 4}}};
    shared.Trim(kProfileHistoryLimit);
    EXPECT_EQ(shared.entries.at("a").sequence, 0u);
    EXPECT_EQ(shared.entries.at("b").sequence, 5u);
    EXPECT_EQ(shared.entries.at("c").sequence, 1u);
    EXPECT_EQ(shared.counter, 1u);
}

// Seals the bytes of the password without a terminating null. The parameter object only refers to
// those bytes, so the string must stay alive until SealSecret returns.
CryptoPP::SecByteBlock Seal(const std::string& password, const CryptoPP::SecByteBlock& key)
{
    return SealSecret(CryptoPP::ConstByteArrayParameter(reinterpret_cast<const CryptoPP::byte*>(password.data()),
                                                        password.size()),
                      key);
}

std::string Open(const CryptoPP::SecByteBlock& box)
{
    // The buffer starts with old content, so an open that fails without clearing its output would
    // show up as "stale". A failed open and an empty password both give "", which is why the
    // callers also check the box size.
    CryptoPP::SecByteBlock out(reinterpret_cast<const CryptoPP::byte*>("stale"), 5);
    OpenStoredPassword(box, out);
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

TEST(StoredPassword, OpensOnlyUnderTheProfileKey)
{
    // Lengths of 14 and 15 sit on either side of a size step: the sealed size goes from 46 to 61
    // bytes. The empty password also takes 46, so that box size does not tell its length.
    const CryptoPP::SecByteBlock box14 = Seal("fourteen bytes", profilePasswordKey());
    const CryptoPP::SecByteBlock box15 = Seal("fifteen bytes!!", profilePasswordKey());
    EXPECT_EQ(box14.size(), 46u);
    EXPECT_EQ(box15.size(), 61u);
    EXPECT_EQ(Open(box14), "fourteen bytes");
    EXPECT_EQ(Open(box15), "fifteen bytes!!");

    const CryptoPP::SecByteBlock emptyPassword = Seal("", profilePasswordKey());
    EXPECT_EQ(emptyPassword.size(), 46u);
    EXPECT_EQ(Open(emptyPassword), "");

    // One byte less than the smallest box seen here, 46, must be refused, and so must no box at
    // all.
    EXPECT_EQ(Open(CryptoPP::SecByteBlock(box14.data(), 45)), "");
    EXPECT_EQ(Open(CryptoPP::SecByteBlock()), "");
    // One bit is flipped in each of the 61 positions in turn, so no byte of the box, first and
    // last included, may be changed without the open failing.
    for (size_t i = 0; i < box15.size(); ++i) {
        CryptoPP::SecByteBlock damaged = box15;
        damaged[i] ^= 0x01;
        EXPECT_EQ(Open(damaged), "") << i;
    }
    // A well-formed box made under another key of 52 bytes must yield nothing, not garbled text.
    const std::string otherKey(52, 'q');
    const CryptoPP::SecByteBlock foreign =
        Seal("fourteen bytes", CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(otherKey.data()), 52));
    EXPECT_EQ(Open(foreign), "");
}

} // namespace
