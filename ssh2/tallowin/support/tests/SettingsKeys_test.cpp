/*
 * Tests reading secret keys from a text file of "name = 32 hexadecimal digits" lines. The
 * table-driven part parses text into a local key table and shows that a text is applied as a whole
 * or not at all. The KeyFile tests load real files into the keys that SettingsKey returns for the
 * whole process, so they put the defaults back afterwards. The last test compares the loaded keys
 * of the five roles with each other.
 */
#include "ssh2/tallowin/support/SettingsKeys.h"
#include "testsupport/Bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testsupport::BytesToHex;

std::string KeyHex(const SettingsKeyTable& keys, SettingsKeyRole role)
{
    return BytesToHex(std::span(keys[static_cast<int>(role)], SettingsKeySize));
}

struct ParseCase {
    const char* label;
    std::string text;
    bool accepted;
    const char* error;     // the one error text when refused
    // Refused rows fill this in as well, but the test reads it only for accepted ones.
    SettingsKeyRole role;  // a key the text sets when accepted
    const char* hex;
};

// Lower case, as BytesToHex is expected to return it. The row with upper-case digits is compared
// with this text too, so it shows that both spellings give the same key.
const char kHexA[] = "00112233445566778899aabbccddeeff";

const ParseCase kParseCases[] = {
    {"oneKey", std::string("proxyMacKey = ") + kHexA + "\n", true, "", SettingsKeyRole::ProxyMac, kHexA},
    {"commentsBlanksCrLf", std::string("# site keys\r\n\r\n  accountHashKey=") + kHexA + "  \r\n", true, "",
     SettingsKeyRole::AccountHash, kHexA},
    {"upperCaseDigits", "shareCipherKey = 00112233445566778899AABBCCDDEEFF", true, "", SettingsKeyRole::ShareCipher,
     kHexA},
    {"noEquals", "proxyMacKey 0011", false, "Settings key file: line 1: expected name = 32 hexadecimal digits",
     SettingsKeyRole::ProxyMac, ""},
    {"unknownName", std::string("\nserverKey = ") + kHexA, false, "Settings key file: line 2: unknown key name 'serverKey'",
     SettingsKeyRole::ProxyMac, ""},
    {"shortKey", "proxyCipherKey = 0011", false,
     "Settings key file: line 1: key 'proxyCipherKey' is not 32 hexadecimal digits", SettingsKeyRole::ProxyMac, ""},
    {"notHex", "proxyCipherKey = 0011223344556677889900aabbccddzz", false,
     "Settings key file: line 1: key 'proxyCipherKey' is not 32 hexadecimal digits", SettingsKeyRole::ProxyMac, ""},
    {"givenTwice", std::string("shareMacKey=") + kHexA + "\nshareMacKey=" + kHexA, false,
     "Settings key file: line 2: key 'shareMacKey' given twice", SettingsKeyRole::ProxyMac, ""},
};

class ParseKeys : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseKeys, AppliesWholeFilesOnly)
{
    const ParseCase& c = GetParam();
    SettingsKeyTable keys;
    // A recognisable pattern in the whole table, so that a key changed by a refused text shows up
    // in the comparison with the copy.
    std::memset(keys, 0x5A, sizeof keys);
    SettingsKeyTable before;
    std::memcpy(before, keys, sizeof keys);
    ErrorInfo errors;
    EXPECT_EQ(ParseSettingsKeys(c.text.data(), DWORD(c.text.size()), keys, errors), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(errors.errors.size(), 0u);
        EXPECT_EQ(KeyHex(keys, c.role), c.hex);
    } else {
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_STREQ(errors.errors[0].c_str(), c.error);
        EXPECT_EQ(std::memcmp(keys, before, sizeof keys), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseKeys, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.label); });

class KeyFile : public testing::Test {
protected:
    // The loaded keys outlive the test, so loading with a null path restores the defaults for the
    // tests that follow.
    void TearDown() override
    {
        std::filesystem::remove(m_path);
        ErrorInfo errors;
        LoadSettingsKeysFrom(nullptr, errors);
    }

    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before Load reads it.
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    bool Load(ErrorInfo& errors) { return LoadSettingsKeysFrom(m_path.c_str(), errors); }

    // The process's own file: another run of the test at the same time would write the same one.
    std::string m_path = (std::filesystem::temp_directory_path() /
                          ("support_settings_keys_" + std::to_string(GetCurrentProcessId()) + ".txt"))
                             .string();
};

TEST_F(KeyFile, OverridesNamedKeysAndKeepsTheRest)
{
    ErrorInfo errors;
    ASSERT_TRUE(LoadSettingsKeysFrom(nullptr, errors));
    // Read while the defaults are active, to compare with after a file that names only another
    // key.
    const std::string defaultShare = BytesToHex(std::span(SettingsKey(SettingsKeyRole::ShareMac), 16));
    Write(std::string("proxyCipherKey = ") + kHexA + "\n");
    ASSERT_TRUE(Load(errors));
    EXPECT_EQ(BytesToHex(std::span(SettingsKey(SettingsKeyRole::ProxyCipher), 16)), kHexA);
    EXPECT_EQ(BytesToHex(std::span(SettingsKey(SettingsKeyRole::ShareMac), 16)), defaultShare);
}

TEST_F(KeyFile, RefusedFileKeepsTheKeysAndSaysWhy)
{
    ErrorInfo errors;
    // An empty path is accepted just like a null one.
    ASSERT_TRUE(LoadSettingsKeysFrom("", errors));
    const std::string before = BytesToHex(std::span(SettingsKey(SettingsKeyRole::ProxyCipher), 16));
    Write("proxyCipherKey = nothex\n");
    EXPECT_FALSE(Load(errors));
    EXPECT_EQ(BytesToHex(std::span(SettingsKey(SettingsKeyRole::ProxyCipher), 16)), before);
    std::filesystem::remove(m_path);
    EXPECT_FALSE(Load(errors));  // a named file that is missing is refused, not skipped
    // One error from the bad key and one from the missing file, since both loads add to the same
    // object.
    EXPECT_EQ(errors.errors.size(), 2u);
    // A single long comment line, which has no faulty content; with 5000 bytes against a limit of
    // 4096, only its size can be the reason for the refusal.
    Write(std::string(5000, '#'));
    // A separate object, so that the first error in it belongs to this load.
    ErrorInfo large;
    EXPECT_FALSE(Load(large));
    EXPECT_EQ(std::string(large.errors[0].c_str()), "Settings key file '" + m_path + "': larger than 4096 bytes");
}

TEST(SettingsKeyDefaults, EveryRoleHasItsOwnKey)
{
    ErrorInfo errors;
    ASSERT_TRUE(LoadSettingsKeys(errors));
    // Compares each pair of the five roles once, ten in all. Two roles with the same key would let
    // data made for one purpose pass for the other.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_NE(std::memcmp(SettingsKey(SettingsKeyRole(a)), SettingsKey(SettingsKeyRole(b)), 16), 0);
}

} // namespace
