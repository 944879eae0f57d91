// The client's keys for tests: a scratch directory per test process (also holding the registry
// database), key files made by the key tool, hand-written keypair records and registry values. The
// key files' text forms and secure blocks are testsupport/Keys.h's, reading and writing files
// testsupport/Files.h's.
#pragma once

#include "foundation/TextClasses.h"
#include "testsupport/Files.h"
#include "testsupport/Keys.h"

#include <cryptopp/secblock.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace keytest {

// Set in the environment of a child test process, which then keeps its parent's registry database.
inline constexpr char ChildVariable[] = "CLIENTCFG_TEST_CHILD";

// The test process's own scratch directory, made on first use.
const std::string& ScratchDir();
// Runs a shell command; fails the test when it does not exit with 0. Returns its standard output.
std::string Run(const std::string& command);

utf8string U8(const std::string& text);

// A key made by the key tool in the scratch directory ("rsa" of 1024 bits or "dsa"), made once per
// process; the private key in the traditional PEM form, path + ".pub" the public key.
std::string MakeKey(const std::string& type, const std::string& name, const std::string& passphrase = "");

// A key made by MakeKey: its public blob and its DER private key.
struct KeyFiles {
    CryptoPP::SecByteBlock blob;
    CryptoPP::SecByteBlock der;
};
KeyFiles MakeKeyFiles(const std::string& type, const std::string& name);

// SSH wire fields for hand-written records.
std::string Uint32(uint32_t value);
std::string Uint64(uint64_t value);
std::string String(const std::string& bytes);

// A keypair record "leading, comment, blob, box, flag" followed by tail (version byte, time, ...).
std::string KeypairRecordBytes(uint8_t leading, const std::string& comment, const CryptoPP::SecByteBlock& blob,
                               const CryptoPP::SecByteBlock& box, bool passphrase, const std::string& tail);
// A version 1 record of a keypair without passphrase, its private key sealed under EmbeddedKey2.
std::string PlainKeypairRecord(const std::string& comment, const CryptoPP::SecByteBlock& blob,
                               const CryptoPP::SecByteBlock& der);

// Writes a registry value under a key path of the current user's store.
void SetRegistryValue(const std::string& keyPath, const std::string& name, const std::string& bytes);
void DeleteRegistryValue(const std::string& keyPath, const std::string& name);

} // namespace keytest
