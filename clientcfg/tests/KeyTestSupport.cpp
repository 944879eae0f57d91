#include "KeyTestSupport.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/SecretBox.h"
#include "foundation/KvLibRegKey.h"
#include "testsupport/RandomSourceForTests.h"  // the client's secrets need the random source, as in its main
#include "testsupport/Files.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace keytest {

namespace {

// Every test process gets its own registry database before any registry call; a child process that
// a test starts is given its parent's.
struct ScratchEnvironment : ::testing::Environment {
    void SetUp() override
    {
        if (!std::getenv(ChildVariable))
            setenv("SUITE_REGISTRY_FILE", (ScratchDir() + "/registry.sqlite").c_str(), 1);
    }
    void TearDown() override { testsupport::RemoveTempTree(ScratchDir()); }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ScratchEnvironment);

} // namespace

const std::string& ScratchDir()
{
    static const std::string dir = testsupport::MakeTempTree("clientcfg");
    return dir;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Run(const std::string& command)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pipe ? pclose(pipe) : -1;
    EXPECT_EQ(status, 0) << "command failed: " << command;
    return output;
}

CryptoPP::SecByteBlock Block(const std::string& bytes)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
}

utf8string U8(const std::string& text)
{
    utf8string result;
    result = text;
    return result;
}

std::string Text(const CryptoPP::SecByteBlock& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CryptoPP::SecByteBlock OneLineBlob(const std::string& line)
{
    const size_t start = line.find(' ') + 1;
    const std::string base64 = line.substr(start, line.find_first_of(" \r\n", start) - start);
    std::string decoded;
    CryptoPP::StringSource(base64, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
    return Block(decoded);
}

CryptoPP::SecByteBlock PemBody(const std::string& pem)
{
    std::istringstream lines(pem);
    std::string line, body;
    bool inBody = false;
    while (std::getline(lines, line)) {
        if (line.rfind("-----", 0) == 0) {
            if (inBody)
                break;
            inBody = true;
        } else if (inBody && line.find(':') == std::string::npos) {
            body += line;
        }
    }
    std::string decoded;
    CryptoPP::StringSource(body, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
    return Block(decoded);
}

std::string MakeKey(const std::string& type, const std::string& name, const std::string& passphrase)
{
    const std::string path = ScratchDir() + "/" + name;
    if (!std::filesystem::exists(path)) {
        const std::string bits = type == "rsa" ? " -b 1024" : "";
        Run("ssh-keygen -q -t " + type + bits + " -m PEM -N '" + passphrase + "' -C '" + name + " comment' -f " + path);
    }
    return path;
}

KeyFiles MakeKeyFiles(const std::string& type, const std::string& name)
{
    const std::string path = MakeKey(type, name);
    return {OneLineBlob(ReadText(path + ".pub")), PemBody(ReadText(path))};
}

std::string Uint32(uint32_t value)
{
    std::string bytes;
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
    return Uint32(static_cast<uint32_t>(bytes.size())) + bytes;
}

std::string KeypairRecordBytes(uint8_t leading, const std::string& comment, const CryptoPP::SecByteBlock& blob,
                               const CryptoPP::SecByteBlock& box, bool passphrase, const std::string& tail)
{
    return std::string(1, static_cast<char>(leading)) + String(comment) + String(Text(blob)) + String(Text(box)) +
           std::string(1, passphrase ? '\1' : '\0') + tail;
}

std::string PlainKeypairRecord(const std::string& comment, const CryptoPP::SecByteBlock& blob,
                               const CryptoPP::SecByteBlock& der)
{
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
    ASSERT_EQ(RegDeleteValueA(key.Handle(), name.c_str()), ERROR_SUCCESS);
}

} // namespace keytest
