/*
 * Prepares the key files, binary records and registry values that client configuration tests run
 * on. A global gtest environment, registered during static initialisation, points the registry at
 * a database in the scratch directory before the first test and removes the directory after the
 * last. MakeKey puts its key files into the same directory, and MakeKeyFiles converts them to
 * binary blocks. The record builders nest: Uint32 gives String its length prefix,
 * KeypairRecordBytes joins such strings with single bytes, and PlainKeypairRecord supplies a
 * sealed key and a fixed tail.
 */
#include "testsupport/clientcfg/ClientKeys.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/SecretBox.h"
#include "foundation/KvLibRegKey.h"
#include "testsupport/RandomSourceForTests.h"  // the client's secrets need the random source, as in its main
#include "testsupport/Files.h"
#include "testsupport/Processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace keytest {

using testsupport::OneLineBlob;
using testsupport::PemBody;
using testsupport::ReadFile;
using testsupport::Text;

namespace {

// Every test process gets its own registry database before any registry call; a child process that
// a test starts is given its parent's.
struct ScratchEnvironment : ::testing::Environment {
    void SetUp() override
    {
        // The final 1 makes setenv replace a value inherited from outside, so only a process with
        // ChildVariable set keeps the one it was given.
        if (!std::getenv(ChildVariable))
            setenv("SUITE_REGISTRY_FILE", (ScratchDir() + "/registry.sqlite").c_str(), 1);
    }
    void TearDown() override { testsupport::RemoveTempTree(ScratchDir()); }
};

// gtest takes ownership of the environment and deletes it. The initialiser runs before main, so
// SetUp is registered in time for RUN_ALL_TESTS.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ScratchEnvironment);

} // namespace

const std::string& ScratchDir()
{
    static const std::string dir = testsupport::MakeTempTree("clientcfg");
    return dir;
}

std::string Run(const std::string& command)
{
    // Starts as a failure value. EXPECT_EQ records a failure without returning, so the caller
    // still gets the output.
    int status = -1;
    std::string output = testsupport::Shell(command + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << "command failed: " << command;
    return output;
}

utf8string U8(const std::string& text)
{
    utf8string result;
    result = text;
    return result;
}

std::string MakeKey(const std::string& type, const std::string& name, const std::string& passphrase)
{
    const std::string path = ScratchDir() + "/" + name;
    // The name alone decides: a second call with the same name but another type or passphrase
    // returns the first key.
    if (!std::filesystem::exists(path)) {
        const std::string bits = type == "rsa" ? " -b 1024" : "";
        Run("ssh-keygen -q -t " + type + bits + " -m PEM -N '" + passphrase + "' -C '" + name + " comment' -f " + path);
    }
    return path;
}

KeyFiles MakeKeyFiles(const std::string& type, const std::string& name)
{
    // Made without a passphrase, so the PEM body is the unencrypted DER key.
    const std::string path = MakeKey(type, name);
    return {OneLineBlob(ReadFile(path + ".pub")), PemBody(ReadFile(path))};
}

std::string Uint32(uint32_t value)
{
    std::string bytes;
    // High byte first: 258 gives 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift & 0xFF);
    return bytes;
}

std::string Uint64(uint64_t value)
{
    return Uint32(static_cast<uint32_t>(value >> 32)) + Uint32(static_cast<uint32_t>(value));
}

std::string String(const std::string& bytes)
{
    // The length counts bytes, so "abc" becomes 00 00 00 03 61 62 63.
    return Uint32(static_cast<uint32_t>(bytes.size())) + bytes;
}

std::string KeypairRecordBytes(uint8_t leading, const std::string& comment, const CryptoPP::SecByteBlock& blob,
                               const CryptoPP::SecByteBlock& box, bool passphrase, const std::string& tail)
{
    // The count-and-character constructor is needed for the flag: a "\0" literal would convert to
    // an empty string and drop the byte.
    return std::string(1, static_cast<char>(leading)) + String(comment) + String(Text(blob)) + String(Text(box)) +
           std::string(1, passphrase ? '\1' : '\0') + tail;
}

std::string PlainKeypairRecord(const std::string& comment, const CryptoPP::SecByteBlock& blob,
                               const CryptoPP::SecByteBlock& der)
{
    // The tail is nine bytes: the version byte 1, then the eight-byte time.
    return KeypairRecordBytes(1, comment, blob, SealSecret(der, EmbeddedKey2()), false,
                              std::string(1, '\1') + Uint64(63'000'000'000'000'000ULL));
}

void SetRegistryValue(const std::string& keyPath, const std::string& name, const std::string& bytes)
{
    KvLib::RegKey key(keyPath);
    key.Create(KEY_SET_VALUE, nullptr);
    KvLib::RegKey::SetBinaryValue(key.Handle(), name, reinterpret_cast<const BYTE*>(bytes.data()),
                                  static_cast<DWORD>(bytes.size()), REG_BINARY);
}

void DeleteRegistryValue(const std::string& keyPath, const std::string& name)
{
    KvLib::RegKey key(keyPath);
    key.Create(KEY_SET_VALUE, nullptr);
    // A value that does not exist fails the test too. ASSERT_EQ returns from this function only,
    // so the calling test goes on.
    ASSERT_EQ(RegDeleteValueA(key.Handle(), name.c_str()), ERROR_SUCCESS);
}

} // namespace keytest
