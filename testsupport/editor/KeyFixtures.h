// The editor's key files for tests: the committed DSA fixture with its fingerprints as the key tool
// printed them (below CODEC_TEST_DATA, which the test binary defines), and RSA and Ed25519 keys made
// by the key tool in a scratch directory for the test run.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/Keys.h"
#include "testsupport/Processes.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace keyfixtures {

using testsupport::Block;
using testsupport::OneLineBlob;
using testsupport::ReadFile;
using testsupport::WriteFile;

inline std::string DataPath(const std::string& name)
{
    return std::string(CODEC_TEST_DATA) + "/" + name;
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
inline std::string ScratchDirectory()
{
    static const testsupport::TempDir scratch("codec-keys");
    return scratch.Path();
}

// The command's standard output; "" when it fails.
inline std::string Run(const std::string& command)
{
    int status = -1;
    const std::string output = testsupport::Shell(command + " 2>/dev/null", &status);
    return status == 0 ? output : "";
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
    files.publicKey = ReadFile(path + ".pub");
    files.rfc4716 = Run("ssh-keygen -e -m RFC4716 -f " + path + ".pub");
    files.md5Fingerprint = FingerprintField(Run("ssh-keygen -l -E md5 -f " + path + ".pub"));
    files.bubbleBabble = FingerprintField(Run("ssh-keygen -B -f " + path + ".pub"));
    return files;
}

// The committed DSA key: newer key tools no longer make DSA keys.
inline KeyFiles DsaFixture()
{
    KeyFiles files;
    files.publicKey = ReadFile(DataPath("dsa1024.pub"));
    files.rfc4716 = ReadFile(DataPath("dsa1024.rfc4716"));
    std::istringstream prints(ReadFile(DataPath("dsa1024.fingerprints")));
    std::string comment;
    std::getline(prints, comment);
    std::getline(prints, files.md5Fingerprint);
    std::getline(prints, files.bubbleBabble);
    return files;
}

} // namespace keyfixtures
