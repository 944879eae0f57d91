// Key files for the tests: the committed DSA fixture with its fingerprints as the key tool printed
// them, and RSA and Ed25519 keys made by the key tool in a scratch directory for the test run.
#pragma once

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/secblock.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace keyfixtures {

inline std::string DataPath(const std::string& name)
{
    return std::string(CODEC_TEST_DATA) + "/" + name;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline CryptoPP::SecByteBlock Block(const std::string& text)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
}

// The key blob of a one-line public key "algorithm base64 [comment]".
inline CryptoPP::SecByteBlock OneLineBlob(const std::string& line)
{
    const size_t start = line.find(' ') + 1;
    const std::string base64 = line.substr(start, line.find_first_of(" \r\n", start) - start);
    std::string decoded;
    CryptoPP::StringSource(base64, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
    return Block(decoded);
}

// The second field of the first line of the key tool's output, without a "MD5:" label.
inline std::string FingerprintField(const std::string& output)
{
    std::istringstream line(output);
    std::string bits, field;
    line >> bits >> field;
    return field.rfind("MD5:", 0) == 0 ? field.substr(4) : field;
}

struct KeyFiles {
    std::string publicKey;       // one-line form
    std::string rfc4716;         // the key tool's SSH2 public key file
    std::string md5Fingerprint;  // as the key tool prints it
    std::string bubbleBabble;
};

// A directory of this process's own, removed at exit.
class Scratch {
public:
    Scratch()
        : m_path((std::filesystem::temp_directory_path() / ("codec-keys-" + std::to_string(GetCurrentProcessId()))).string())
    {
        std::filesystem::create_directories(m_path);
    }
    ~Scratch() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string ScratchDirectory()
{
    static const Scratch scratch;
    return scratch.Path();
}

inline std::string Run(const std::string& command)
{
    const std::string output = ScratchDirectory() + "/output";
    if (std::system((command + " > " + output + " 2>/dev/null").c_str()) != 0)
        return "";
    return ReadText(output);
}

// A new key of the type made by the key tool, with its files and its fingerprints as the tool
// prints them; empty texts when the tool is missing.
inline KeyFiles MakeKey(const std::string& type, const std::string& name)
{
    const std::string path = ScratchDirectory() + "/" + name;
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".pub");
    if (std::system(("ssh-keygen -q -t " + type + " -N '' -C '" + name + " key' -f " + path + " >/dev/null 2>&1").c_str()) != 0)
        return {};
    KeyFiles files;
    files.publicKey = ReadText(path + ".pub");
    files.rfc4716 = Run("ssh-keygen -e -m RFC4716 -f " + path + ".pub");
    files.md5Fingerprint = FingerprintField(Run("ssh-keygen -l -E md5 -f " + path + ".pub"));
    files.bubbleBabble = FingerprintField(Run("ssh-keygen -B -f " + path + ".pub"));
    return files;
}

// The committed DSA key: newer key tools no longer make DSA keys.
inline KeyFiles DsaFixture()
{
    KeyFiles files;
    files.publicKey = ReadText(DataPath("dsa1024.pub"));
    files.rfc4716 = ReadText(DataPath("dsa1024.rfc4716"));
    std::istringstream prints(ReadText(DataPath("dsa1024.fingerprints")));
    std::string comment;
    std::getline(prints, comment);
    std::getline(prints, files.md5Fingerprint);
    std::getline(prints, files.bubbleBabble);
    return files;
}

} // namespace keyfixtures
