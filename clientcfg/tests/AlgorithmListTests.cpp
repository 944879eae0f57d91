// Lists built from profile flag sets, the host-key preference table, and the defaults of a new
// profile record and of new client parameters.
#include "clientcfg/AlgorithmLists.h"
#include "clientcfg/ClientParameters.h"

#include <gtest/gtest.h>

namespace {

// The client's default lists as the documentation of the flag sets and the defaults writes them.
constexpr char kDefaultCiphers[] =
    "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc";
// The defaults leave out "none", which the builders add only when its own flag is set.
constexpr char kDefaultMacs[] = "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96";
constexpr char kDefaultKex[] =
    "diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1";

TEST(AlgorithmLists, CipherListsFromFlags)
{
    // Starting from a non-empty text shows that the builder replaces the list instead of appending
    // to it.
    ascstring list = "stale";
    CipherFlags all;
    all.fill(true);
    BuildCipherList(all, list);
    EXPECT_EQ(list, std::string(kDefaultCiphers) + ",none");
    BuildCipherList(all, list); // emptied first: the same list again
    EXPECT_EQ(list, std::string(kDefaultCiphers) + ",none");

    CipherFlags twofishOnly{};
    // One flag can stand for two names: flag 1 adds both twofish256-cbc and twofish-cbc, so flag
    // indexes are not positions in the list.
    twofishOnly[1] = true;
    BuildCipherList(twofishOnly, list);
    EXPECT_EQ(list, "twofish256-cbc,twofish-cbc");

    // With no flag set the list is empty; it does not fall back to "none" or to the defaults.
    BuildCipherList(CipherFlags{}, list);
    EXPECT_EQ(list, "");
}

TEST(AlgorithmLists, OtherSetsFromFlags)
{
    ascstring list;
    // Only the fifth flag is set, so "none" has to stand alone, without a leading comma.
    BuildMacList({false, false, false, false, true}, list);
    EXPECT_EQ(list, "none");
    BuildCompressionList({true, true}, list);
    EXPECT_EQ(list, "zlib,none");
    BuildCompressionList({false, false}, list);
    EXPECT_EQ(list, "");
    // The gap left by the middle flag must not produce a doubled comma.
    BuildKexList({true, false, true}, list);
    EXPECT_EQ(list, "diffie-hellman-group14-sha1,diffie-hellman-group1-sha1");
}

TEST(AlgorithmLists, HostKeyPreferenceTable)
{
    const struct {
        unsigned preference;
        // Preferences 0 and 1 differ only in order, and 2 and 3 name a single algorithm. Values
        // past the table, tried with 4 and 255, give an empty list, not a default.
        const char* list;
    } rows[] = {{0, "ssh-rsa,ssh-dss"}, {1, "ssh-dss,ssh-rsa"}, {2, "ssh-rsa"}, {3, "ssh-dss"}, {4, ""}, {255, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(HostKeyListFor(row.preference), row.list) << row.preference;
}

// Host keys are the exception: a profile puts ssh-rsa first, while new client parameters put
// ssh-dss first. Making the two defaults equal would break one of the two tests. keepAlive is a
// number here but is tested as a flag in ClientParameters.
TEST(AlgorithmLists, ProfileDefaultsAreTheClientDefaultsExceptHostKeys)
{
    const ProfileAlgorithmPart part;
    EXPECT_EQ(part.cipherList, kDefaultCiphers);
    EXPECT_EQ(part.macList, kDefaultMacs);
    EXPECT_EQ(part.compressionList, "none");
    EXPECT_EQ(part.kexList, kDefaultKex);
    EXPECT_EQ(part.hostKeyList, "ssh-rsa,ssh-dss");
    EXPECT_EQ(part.keepAlive, 300u);
    EXPECT_TRUE(part.keyReexchange);
}

TEST(ClientParametersRecord, NewRecord)
{
    const ClientParameters p;
    EXPECT_EQ(p.cipherList, kDefaultCiphers);
    EXPECT_EQ(p.macList, kDefaultMacs);
    EXPECT_EQ(p.compressionList, "none");
    EXPECT_EQ(p.kexList, kDefaultKex);
    EXPECT_EQ(p.hostKeyList, "ssh-dss,ssh-rsa");
    EXPECT_TRUE(p.keepAlive);
    EXPECT_TRUE(p.keyReexchange);
    EXPECT_EQ(p.port, 22u);
    EXPECT_FALSE(p.proxy.commandLineProxy);
    EXPECT_EQ(p.proxy.proxyPort, 1080u);
    EXPECT_EQ(p.ownKeypairs.locationLabel, "position");
    EXPECT_TRUE(p.methods.empty());
    EXPECT_FALSE(p.profileLoaded);
    // The embedded profile has a port of its own, so its default is checked apart from p.port.
    EXPECT_EQ(p.profile.port, 22u);
    EXPECT_EQ(p.profile.terminalType, "xterm");
    EXPECT_EQ(p.profile.remoteDesktopHost, "127.0.0.1");
    EXPECT_EQ(p.profile.socksForwarding.listenInterface.text, "127.0.0.1");
    EXPECT_EQ(p.profile.socksForwarding.address2.text, "0.0.0.0");
}

} // namespace
