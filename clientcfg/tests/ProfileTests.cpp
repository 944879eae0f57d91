// Connection profile images written by the test-only writer for a handful of format versions:
// what each decodes to, how damaged and foreign images fail, the file limit, and the version order.
#include "clientcfg/CorrindelProfile.h"
#include "clientcfg/ProfileVersion.h"
#include "clientcfg/StoredPassword.h"
#include "testsupport/clientcfg/ProfileWriter.h"

#include "foundation/TextConversion.h"
#include "testsupport/Bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

using testsupport::QueueOf;

std::string Narrow(const widestring& text) { return ToUtf8String(text); }

// The decode's failure text, or "" on success; the profile's settings are left to the caller.
std::string DecodeFailure(CorrindelProfile& profile, const std::string& bytes)
{
    CryptoPP::ByteQueue queue = QueueOf(bytes);
    // Needs throwOnError to be off; when it is on, Decode raises the failure and lastError is not
    // returned from here.
    return profile.Decode(queue) ? "" : Narrow(profile.lastError);
}

// The settings hold the password still sealed, so it has to be opened before it can be compared.
std::string PasswordOf(const ProfileSettings& s)
{
    CryptoPP::SecByteBlock password;
    OpenStoredPassword(s.storedPassword, password);
    return std::string(reinterpret_cast<const char*>(password.data()), password.size());
}

ProfileFixture FixtureFor(const std::string& version)
{
    ProfileFixture f;
    f.version = version;
    // Versions are ranked by the writer's own Rank and not by ProfileVersion, whose order is
    // itself under test.
    if (ProfileImage::Rank(version) < ProfileImage::Rank("3.05"))
        f.s2c[0].listenPort = "22"; // port texts are numbers before 3.05
    return f;
}

// One gated field: its check with the field present and absent.
struct GatedField {
    // The first format version whose image holds the field.
    const char* from;
    const char* what;
    // With present true the fixture's value is expected, otherwise the value the settings have
    // when the image lacks the field.
    std::function<void(const ProfileSettings&, bool present)> check;
};

// Each entry is checked for each version in the suite below, so a new one needs an expectation for
// both sides of its gate. The two values should differ where possible, or the check cannot tell a
// field that was read from one that was skipped.
const std::vector<GatedField>& GatedFields()
{
    static const std::vector<GatedField> fields = {
        {"3.05", "port texts", [](const ProfileSettings& s, bool) { EXPECT_EQ(s.c2sForwardings.at(0).listenPort, "8080"); }},
        {"3.07", "reconnection", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.autoReconnect, p ? 1 : 2); // the old boolean true is 2
             EXPECT_EQ(s.reconnectTimeout, p ? 60u : 2u);
             // Here and below, !p marks a flag that the fixture writes as false and that is true
             // when the image lacks it.
             EXPECT_EQ(s.optionFlag1, !p);
         }},
        {"3.07", "cipher flags 3 and 4, host-key preference", [](const ProfileSettings& s, bool p) {
             // aes128-cbc hangs on these later flags, so an older image gives the same list
             // without it.
             EXPECT_EQ(s.cipherList, p ? "twofish256-cbc,twofish-cbc,aes128-cbc,3des-cbc,none"
                                       : "twofish256-cbc,twofish-cbc,3des-cbc,none");
             // The preference also decides the list: 3 leaves ssh-dss alone, while the 1 of older
             // images gives both algorithms.
             EXPECT_EQ(s.hostKeyPreference, p ? 3 : 1);
             EXPECT_EQ(s.hostKeyList, p ? "ssh-dss" : "ssh-dss,ssh-rsa");
         }},
        {"3.09", "key re-exchange", [](const ProfileSettings& s, bool p) { EXPECT_EQ(s.keyReexchange, !p); }},
        {"3.21", "terminal type and FTP bridge", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.terminalType, p ? "vt100" : "xterm");
             EXPECT_EQ(s.optionFlag4, !p);
             EXPECT_EQ(s.ftpBridge.listenPort, p ? "2121" : "21");
             EXPECT_EQ(s.ftpBridge.listenInterface.text, p ? "10.0.0.4" : "127.0.0.1");
             EXPECT_EQ(s.ftpBridge.text2, p ? "ftp2" : "");
         }},
        {"3.23", "file-transfer texts", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.localSide.text, p ? widestring(u"C:\\Transfers") : widestring());
             EXPECT_EQ(s.localSide.flagC, !p);
             EXPECT_EQ(s.remoteSide.flagD, !p);
             EXPECT_TRUE(s.localSide.flagD); // never read
             EXPECT_EQ(s.remoteSide.flagA, p);
         }},
        {"3.25", "remote flag C", [](const ProfileSettings& s, bool p) { EXPECT_EQ(s.remoteSide.flagC, !p); }},
        {"3.26", "option 3 and text 2", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.optionFlag3, p);
             EXPECT_EQ(s.optionText2, p ? "opt2" : "");
         }},
        {"3.29", "Remote Desktop", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.remoteDesktopHost, p ? "10.0.0.9" : "127.0.0.1");
             EXPECT_EQ(s.remoteDesktopPort, p ? 3390u : 3389u);
         }},
        {"3.30", "login details and key exchange", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.sspiHostAuth, p);
             EXPECT_EQ(s.permitDelegation, p);
             // 3 is keyboard-interactive and 1 is password, so an image without the field logs in
             // by password.
             EXPECT_EQ(s.initialMethod, p ? 3 : 1);
             // The slot is read although the initial method is not publickey; the fields do not
             // depend on each other.
             EXPECT_EQ(s.keypairSlot, p ? 4u : 0u);
             EXPECT_EQ(s.kbdiSubmethods, p ? "pam" : "");
             EXPECT_EQ(s.optionFlag6, p);
             // Without the key exchange fields all three methods are listed; the fixture leaves
             // out the group1 one.
             EXPECT_EQ(s.kexList, p ? "diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1"
                                    : "diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,"
                                      "diffie-hellman-group1-sha1");
         }},
        {"3.31", "SOCKS forwarding", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.socksForwarding.flag, p);
             EXPECT_EQ(s.socksForwarding.listenPort, p ? "1081" : "1080");
             EXPECT_EQ(s.socksForwarding.listenInterface.text, p ? "10.0.0.1" : "127.0.0.1");
             EXPECT_EQ(s.socksForwarding.address2.text, p ? "10.0.0.2" : "0.0.0.0");
         }},
        {"3.32", "SOCKS address 3", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.socksForwarding.flag2, p);
             EXPECT_EQ(s.socksForwarding.address3.text, p ? "10.0.0.3" : "0.0.0.0");
         }},
        {"3.62", "forwarding comments", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.c2sForwardings.at(0).comment, p ? "tunnel" : "");
         }},
        {"3.63", "GSS-API flags", [](const ProfileSettings& s, bool p) {
             EXPECT_EQ(s.gssMicDelegation, p);
             EXPECT_EQ(s.gssKeyexMethod, !p);
         }},
        {"3.64", "transfer modes and histories", [](const ProfileSettings& s, bool p) {
             // A mode of 3 is kept here, whereas a 3 inside the mode history below becomes 0.
             EXPECT_EQ(s.localSide.transferMode, p ? 3 : 0);
             EXPECT_EQ(s.remoteSide.flagF, p);
             EXPECT_EQ(s.localSide.textHistory.entries.size(), p ? 2u : 0u);
             if (p) {
                 // The second entry has sequence 1 and the counter is 1 as well, so the counter is
                 // not the number of entries, which is 2.
                 EXPECT_EQ(s.localSide.textHistory.entries.at("k2").sequence, 1u);
                 EXPECT_EQ(s.localSide.textHistory.entries.at("k2").value, widestring(u"second"));
                 EXPECT_EQ(s.localSide.textHistory.counter, 1u);
                 EXPECT_EQ(s.remoteSide.modeHistory.entries.at("m1").value, 2);
                 EXPECT_EQ(s.remoteSide.modeHistory.entries.at("m2").value, 0); // 3 is kept as 0
             }
         }},
    };
    return fields;
}

// The parameter is a format version as the writer takes it; the empty one ranks below 3.04.
class ProfileVersions : public testing::TestWithParam<const char*> {};

TEST_P(ProfileVersions, FixtureDecodesToItsSettings)
{
    const ProfileFixture fixture = FixtureFor(GetParam());
    CorrindelProfile profile;
    ASSERT_EQ(DecodeFailure(profile, ProfileImage(fixture).bytes), "");
    ProfileSettings s;
    ASSERT_TRUE(profile.GetSettings(s));
    // Fields of every version.
    EXPECT_EQ(s.host, "server.example");
    EXPECT_EQ(s.port, 2222u);
    EXPECT_EQ(s.userName, "alice");
    EXPECT_EQ(PasswordOf(s), "s3cret");
    EXPECT_TRUE(s.storePassword);
    EXPECT_FALSE(s.optionFlag2);
    EXPECT_EQ(s.optionText1, "opt1");
    EXPECT_EQ(s.macList, "hmac-md5,none");
    EXPECT_EQ(s.compressionList, "zlib");
    EXPECT_EQ(s.keepAlive, 0u);
    ASSERT_EQ(s.c2sForwardings.size(), 1u);
    EXPECT_EQ(s.c2sForwardings[0].listenInterface.text, "127.0.0.1");
    EXPECT_EQ(s.c2sForwardings[0].destinationHost, "db.internal");
    EXPECT_EQ(s.c2sForwardings[0].destinationPort, "5432");
    ASSERT_EQ(s.s2cForwardings.size(), 1u);
    EXPECT_EQ(s.s2cForwardings[0].listenInterface.text, "0.0.0.0");
    // For 3.07, for example, the entries from 3.05 and 3.07 are expected as present and those from
    // 3.09 on as absent.
    for (const GatedField& field : GatedFields()) {
        SCOPED_TRACE(std::string(field.what) + " from " + field.from);
        field.check(s, ProfileImage::Rank(GetParam()) >= ProfileImage::Rank(field.from));
    }
}

// Cuts the image at each length from 0 to one byte short, so each field meets the end of the data
// at some point. No cut may decode, and a failed decode must leave the settings as they were.
TEST_P(ProfileVersions, EveryTruncationFailsAndKeepsTheSettings)
{
    const std::string image = ProfileImage(FixtureFor(GetParam())).bytes;
    CorrindelProfile profile;
    // One profile is used for all cuts, so a single failure that overwrote the settings would show
    // at the end.
    profile.settings.host = "kept";
    for (size_t cut = 0; cut < image.size(); ++cut) {
        const std::string failure = DecodeFailure(profile, image.substr(0, cut));
        // The header is cut into a short text up to its tenth byte.
        if (failure != "unexpected end of packet") {
            // The limit of 14 is the 4 length bytes plus the 10 characters of "Corrindel ". From
            // there on the name is whole, and running out of data has to be the reported cause.
            EXPECT_EQ(failure, "invalid profile data") << cut;
            EXPECT_LT(cut, 4u + 10u);
        }
    }
    EXPECT_EQ(profile.settings.host, "kept");
    // One byte too many is refused as well: a decode has to use up the whole image.
    EXPECT_EQ(DecodeFailure(profile, image + '\0'), "input configuration data is partialy corrupted");
    EXPECT_EQ(profile.settings.host, "kept");
}

// The versions lie on different sides of the gates: 3.07 is just below 3.09, 3.30 below 3.31 and
// 3.62 below 3.63. No gate listed above is later than 3.64, so 3.64 and 4.06a expect the same
// settings. A field gated at a new version needs versions on both sides of it here.
INSTANTIATE_TEST_SUITE_P(Formats, ProfileVersions, testing::Values("", "3.04", "3.07", "3.30", "3.62", "3.64", "4.06a"));

TEST(ProfileHeader, VersionsAndHeaders)
{
    // 4.06a is the highest version accepted. 4.1 is above it because the digits after the point
    // compare as a fraction, .10 against .06. The name has to match in case and be followed by a
    // space.
    const struct {
        std::string header;
        const char* failure;
    } rows[] = {
        {"Corrindel 4.06a", ""},
        {"Corrindel 4.06", ""},
        {"Corrindel 4.06b", "unsupported profile format version"},
        {"Corrindel 4.1", "unsupported profile format version"},
        {"Corrindel 5", "unsupported profile format version"},
        {"Corrindel 10.0", "unsupported profile format version"}, // newer, not older than 3.05
        {"Corrindel x", "unsupported profile format version"},
        {"corrindel 4.06a", "invalid profile data"},
        {"Corrindel", "invalid profile data"},
    };
    for (const auto& row : rows) {
        ProfileFixture f;
        std::string image = ProfileImage(f).bytes;
        const std::string header = "Corrindel 4.06a";
        // Replaces the length and text of the header and leaves the body alone. The length is four
        // bytes, high byte first; these headers are short enough for the last byte, such as 11 for
        // "Corrindel 5" in place of 15.
        image.replace(0, 4 + header.size(),
                      std::string{char(0), char(0), char(0), char(row.header.size())} + row.header);
        CorrindelProfile profile;
        EXPECT_EQ(DecodeFailure(profile, image), row.failure) << row.header;
    }
}

TEST(ProfileFields, DerivedAndRefusedValues)
{
    {
        ProfileFixture f;
        f.storePassword = false;
        CorrindelProfile profile;
        ASSERT_EQ(DecodeFailure(profile, ProfileImage(f).bytes), "");
        // Without the store flag the settings hold no sealed password.
        EXPECT_TRUE(profile.settings.storedPassword.empty());
    }
    {
        ProfileFixture f;
        // With all flags off the list is empty; even "none" appears only when its own flag is set.
        f.cipher.fill(false);
        CorrindelProfile profile;
        ASSERT_EQ(DecodeFailure(profile, ProfileImage(f).bytes), "");
        EXPECT_EQ(profile.settings.cipherList, "");
    }
    {
        ProfileFixture f = FixtureFor("3.04");
        f.c2s[0].destinationPort = "22";
        CorrindelProfile profile;
        ASSERT_EQ(DecodeFailure(profile, ProfileImage(f).bytes), "");
        // Before 3.05 the port is stored as a number; the settings hold it as text all the same.
        EXPECT_EQ(profile.settings.c2sForwardings[0].destinationPort, "22");
    }
    {
        ProfileFixture f;
        // 1 and 3 are accepted in the version tests; 4 fails the whole decode and is not replaced
        // by a default.
        f.hostKeyPreference = 4;
        CorrindelProfile profile;
        EXPECT_EQ(DecodeFailure(profile, ProfileImage(f).bytes), "invalid host key algorithm");
    }
    {
        ProfileFixture f;
        // A port text is checked during the decode, not first when the forwarding is used, and the
        // failure has a general text.
        f.c2s[0].listenPort = "no-such-service";
        CorrindelProfile profile;
        EXPECT_EQ(DecodeFailure(profile, ProfileImage(f).bytes), "error while decoding settings");
    }
    {
        // The local text's length made odd: 24 bytes of "C:\Transfers" become 23.
        std::string image = ProfileImage(FixtureFor("3.23")).bytes;
        // "C:" in little-endian UTF-16. The explicit length of 4 is needed because the literal
        // contains zero bytes.
        const size_t text = image.find(std::string("C\0:\0", 4));
        ASSERT_NE(text, std::string::npos);
        // The byte before the text is the low byte of its length: 12 characters of 2 bytes make
        // 24.
        ASSERT_EQ(image[text - 1], 24);
        image[text - 1] = 23;
        // One byte goes with the shorter length, so the fields behind the text still line up and
        // the odd length is the one thing wrong.
        image.erase(text, 1);
        CorrindelProfile profile;
        EXPECT_EQ(DecodeFailure(profile, image), "unexpected end of unicode string");
    }
}

TEST(ProfileFields, FailuresRaiseWhenAsked)
{
    CorrindelProfile profile;
    profile.throwOnError = true;
    CryptoPP::ByteQueue empty;
    try {
        profile.Decode(empty);
        FAIL() << "no exception";
    } catch (const CorrindelProfile::Err& e) {
        EXPECT_STREQ(e.what(), "unexpected end of packet");
    }
    // The text is recorded in lastError even when the failure is raised.
    EXPECT_EQ(Narrow(profile.lastError), "unexpected end of packet");
}

class ProfileFile : public testing::Test {
protected:
    // Runs after a failed test too. When the test wrote no file, remove just fails and its result
    // is ignored.
    void TearDown() override { std::remove(m_path.c_str()); }
    void Write(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
    widestring Path() const
    {
        utf8string path;
        path.assign(m_path);
        return ToWideString(path);
    }

    // A new fixture object is made for each test, so the name is unique by process and test, and
    // parallel runs do not share a file.
    std::string m_path = "/tmp/clientcfg-profile-" + std::to_string(getpid()) + "-" +
                         testing::UnitTest::GetInstance()->current_test_info()->name() + ".zpf";
};

TEST_F(ProfileFile, OnlyTheFirst512000BytesAreRead)
{
    ProfileFixture f;
    const size_t base = ProfileImage(f).bytes.size();
    // Each added character lengthens the image by one byte, so the padding brings it to exactly
    // kProfileMaxBytes, as the assertion below confirms.
    f.optionText1.append(kProfileMaxBytes - base, 'x');
    const std::string image = ProfileImage(f).bytes;
    ASSERT_EQ(image.size(), kProfileMaxBytes);
    // Surplus bytes make a decode fail, as the truncation test shows. A successful load therefore
    // proves that these were not read.
    Write(image + "trailing bytes beyond the limit");
    CorrindelProfile profile;
    EXPECT_TRUE(profile.Load(Path())) << Narrow(profile.lastError);
    EXPECT_EQ(profile.settings.optionText1.size(), f.optionText1.size());
}

TEST_F(ProfileFile, MissingFileFailsWithTheFileError)
{
    CorrindelProfile profile;
    // No file was written for this test, so Load fails on opening and reports the file error, not
    // a decoding one.
    EXPECT_FALSE(profile.Load(Path()));
    EXPECT_NE(Narrow(profile.lastError).find("CreateFile"), std::string::npos) << Narrow(profile.lastError);
}

TEST(ProfileVersionOrder, NumbersThenSuffix)
{
    // The whole part compares as a number, so 10.0 is above 5. The part after the point compares
    // as a fraction: 3.21 < 3.3 < 3.31. A suffix decides between equal numbers, as in 4.06 <
    // 4.06a. The empty text comes first, and a text without a number last, which is why "x" counts
    // as unsupported.
    const char* ascending[] = {"", "3.04", "3.05", "3.07", "3.09", "3.21", "3.3", "3.31", "3.64",
                               "4.06", "4.06a", "4.06b", "4.1", "5", "10.0", "x"};
    // Compares the 15 neighbouring pairs, each in both directions, so that a one-sided comparison
    // would be noticed.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(ProfileVersion(ascending[i]).Compare(ProfileVersion(ascending[i + 1])), 0)
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(ProfileVersion(ascending[i + 1]).Compare(ProfileVersion(ascending[i])), 0);
    }
    // Zeros at the end of the fraction or at the start of the whole part make no difference.
    EXPECT_EQ(ProfileVersion("3.30").Compare(ProfileVersion("3.3")), 0);
    EXPECT_EQ(ProfileVersion("03.05").Compare(ProfileVersion("3.05")), 0);
}

} // namespace
