// What a loaded profile gives the client parameters, and a login against sshd with nothing but a
// profile file written by the test-only writer.
#include "clientcfg/CorrindelProfile.h"
#include "clientcfg/ProfileToParameters.h"
#include "clientcfg/UserAuthMethods.h"
#include "testsupport/clientcfg/ProfileWriter.h"

#include "foundation/TextConversion.h"
#include "testsupport/ssh/SessionClient.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The caller chooses the key, so a row can hold a password sealed under a key that the mapping
// does not use.
CryptoPP::SecByteBlock Box(const std::string& password, const CryptoPP::SecByteBlock& key)
{
    return SealSecret(CryptoPP::ConstByteArrayParameter(reinterpret_cast<const CryptoPP::byte*>(password.data()),
                                                        password.size()),
                      key);
}

// Keeps the order of the list, so the comparisons also fix that gssapi-keyex stands before the
// initial method.
std::vector<std::string> Names(const ClientParameters& params)
{
    std::vector<std::string> names;
    for (const SSH::UserAuthMethodPtr& method : params.methods)
        names.push_back(method->DisplayName());
    return names;
}

TEST(ProfileMapping, ConnectionSettings)
{
    ProfileSettings profile;
    profile.host = "h.example";
    profile.port = 2200;
    profile.userName = "bob";
    // The profile holds a number and the parameters a flag: 0 turns keep-alive off.
    profile.keepAlive = 0;
    profile.keyReexchange = false;
    profile.sspiHostAuth = true;
    profile.cipherList = "aes128-cbc";
    profile.hostKeyList = "ssh-dss";
    ClientParameters params;
    ApplyProfileSettings(profile, params);
    EXPECT_TRUE(params.profileLoaded);
    EXPECT_EQ(params.host, "h.example");
    EXPECT_EQ(params.port, 2200u);
    EXPECT_EQ(params.userName, "bob");
    EXPECT_FALSE(params.keepAlive);
    EXPECT_FALSE(params.keyReexchange);
    EXPECT_TRUE(params.sspiHostAuth);
    EXPECT_EQ(params.cipherList, "aes128-cbc");
    EXPECT_EQ(params.hostKeyList, "ssh-dss");
    // Not set above, so this is the value that comes from the defaults.
    EXPECT_EQ(params.compressionList, "none");
    // The settings are also kept whole beside the fields taken from them.
    EXPECT_EQ(params.profile.host, "h.example");
    // ApplyProfileSettings adds no login methods. A caller needs AddProfileMethods as well, as in
    // the login test below.
    EXPECT_TRUE(params.methods.empty());
}

TEST(ProfileMapping, MethodsByInitialMethod)
{
    const std::string foreignKey(52, 'z');
    const CryptoPP::SecByteBlock noBox;
    // Each row gives exactly one method for its initial method, with gssapi-keyex ahead of it when
    // key exchange is on. A password that is absent or cannot be opened still gives the password
    // method, holding an empty password, so the login is not left without a method.
    const struct {
        const char* what;
        BYTE initialMethod;
        bool keyex;
        CryptoPP::SecByteBlock box;
        bool storePassword;
        std::vector<std::string> names;
        const char* password; // of the password method, when there is one
    } rows[] = {
        {"none with key exchange", 0, true, noBox, false, {"gssapi-keyex", "none"}, nullptr},
        {"stored password", 1, false, Box("pw", profilePasswordKey()), true, {"password"}, "pw"},
        {"stored empty password", 1, false, Box("", profilePasswordKey()), true, {"password"}, ""},
        {"password not stored", 1, false, noBox, false, {"password"}, ""},
        {"stored password under another key: an empty one", 1, true,
         Box("pw", CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(foreignKey.data()), 52)), true,
         {"gssapi-keyex", "password"}, ""},
        {"keypair slot", 2, false, noBox, false, {"publickey - slot 7"}, nullptr},
        {"keyboard-interactive", 3, false, noBox, false, {"keyboard-interactive"}, nullptr},
        {"gssapi-with-mic", 4, false, noBox, false, {"gssapi-with-mic"}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ProfileSettings profile;
        profile.initialMethod = row.initialMethod;
        profile.gssKeyexMethod = row.keyex;
        profile.storedPassword = row.box;
        profile.storePassword = row.storePassword;
        // Slot, submethods and delegation are set for each row, whatever its method, which shows
        // that they do not add methods by themselves.
        profile.keypairSlot = 7;
        profile.kbdiSubmethods = "pam";
        profile.gssMicDelegation = true;
        ClientParameters params;
        // The lookup answers any slot with an empty keypair, so the 7 in "publickey - slot 7" can
        // only come from the profile.
        AddProfileMethods(profile, params, [](DWORD) { return std::optional<SshKeypair>(SshKeypair()); });
        EXPECT_EQ(Names(params), row.names);
        // Null skips the check, while "" is a real expectation: the method must hold an empty
        // password.
        if (row.password) {
            // The initial method is the last one in the list, since gssapi-keyex may stand before
            // it.
            auto& method = static_cast<UserAuthMethodPassword&>(*params.methods.back());
            const CryptoPP::SecByteBlock password = method.password.Reveal();
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(password.data()), password.size()), row.password);
        }
        if (row.initialMethod == 3) {
            EXPECT_EQ(static_cast<UserAuthMethodKbdi&>(*params.methods.back()).submethods, "pam");
        }
        if (row.initialMethod == 4) {
            const auto& gss = static_cast<UserAuthMethodGssApiWithMic&>(*params.methods.back());
            EXPECT_TRUE(gss.delegation);
            EXPECT_TRUE(gss.emptyUserName);
        }
    }
}

TEST(ProfileMapping, KeypairSlotThatCannotBeUsed)
{
    ProfileSettings profile;
    profile.initialMethod = ProfileMethodPublicKey;
    // Off, so that gssapi-keyex does not fill the list that has to stay empty.
    profile.gssKeyexMethod = false;
    ClientParameters params;
    // A lookup that finds no keypair drops the publickey method without an exception; the caller
    // then sees an empty list.
    AddProfileMethods(profile, params, [](DWORD) { return std::optional<SshKeypair>(); });
    EXPECT_TRUE(params.methods.empty());
}

TEST(ProfileMapping, LoginWithAProfileFile)
{
    SshTest::SshdPeer peer;
    // Without a usable sshd the test fails with the peer's reason; it is not skipped.
    ASSERT_TRUE(peer.Available()) << peer.Failure();
    ProfileFixture f;
    f.host = "127.0.0.1";
    f.port = peer.Port();
    f.userName = SshTest::kSshdUser;
    f.password = SshTest::kSshdPassword;
    f.initialMethod = ProfileMethodPassword;
    // All GSS-API flags are off so that the password is the one method in the list and the login
    // cannot succeed by another.
    f.gss = {false, false, false, false};
    f.cipher = {true, false, true, false, false, false, false, false, false};
    f.mac = {true, false, false, false, false};
    f.compression = {false, true};
    const std::string path = peer.Dir() + "/login.zpf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Load opens it.
    std::ofstream(path, std::ios::binary) << ProfileImage(f).bytes;

    CorrindelProfile profile;
    // A failing load now raises its reason as an exception instead of just returning false.
    profile.throwOnError = true;
    utf8string utf8Path;
    utf8Path.assign(path);
    ASSERT_TRUE(profile.Load(ToWideString(utf8Path)));
    ProfileSettings loaded;
    profile.GetSettings(loaded);
    ClientParameters params;
    ApplyProfileSettings(loaded, params);
    // No keypair lookup is supplied; a password profile does not need one.
    AddProfileMethods(loaded, params, {});
    ASSERT_EQ(Names(params), std::vector<std::string>{"password"});

    // Cipher and MAC come from the profile, the other algorithms from the test defaults. Port and
    // methods are taken from the parameters too, so the session depends on the whole path from
    // file to parameters.
    SshTest::Algorithms algorithms = SshTest::kDefaultAlgorithms;
    algorithms.cipher = params.cipherList.c_str();
    algorithms.mac = params.macList.c_str();
    SshTest::Session session(params.port, algorithms, "echo logged-in", params.methods);
    ASSERT_EQ(session.Run(), SshTest::Ending::Done) << session.cause << session.authenticator.Events();
    EXPECT_EQ(session.manager.result.out, "logged-in\n");
}

} // namespace
