// Readers of the key-file text forms that the importers try, each over a whole file's bytes: the
// host-key list and the PEM private key here; the SSH2 public key file, the one-line public key and
// the hex key blob are the shared readers of foundation/PublicKeyFormats.h, read with
// KeyBlobCheck::Lenient. Malformed files raise CryptoPP::InvalidDataFormat with the texts below; a
// rejected passphrase raises CryptoPP::InvalidArgument "invalid passphrase".
#pragma once

#include "foundation/PublicKeyFormats.h"
#include "foundation/TextClasses.h"

#include <cryptopp/secblock.h>

#include <string>
#include <vector>

class KeypairImportHandler;

// One line of a host-key list: host names (none empty, in file order), a separator, a one-line key.
struct HostKeyLine : CommentedKeyBlob {
    std::vector<utf8string> hostNames;
};

struct DerPrivateKey {
    std::string algorithm;       // "ssh-rsa" or "ssh-dss"
    CryptoPP::SecByteBlock der;  // the private key's DER encoding
};

inline constexpr size_t PemFileSizeLimit = 0x2800;
// Rejected passphrases after which the PEM reader stops asking, whatever the handler answers.
inline constexpr int MaxPassphraseRetries = 3;

// "premature end of data" for empty data or no entry; "unrecognized file format" for a line without
// a usable separator; the one-line reader's errors for its key.
std::vector<HostKeyLine> ReadHostKeyList(const CryptoPP::SecByteBlock& content);

// A PEM "RSA" or "DSA" private key, plain or encrypted with DES-EDE3-CBC. For an encrypted file it
// asks the handler for a passphrase before every attempt and whether to retry after every rejected
// one; a decryption refused for its padding or length, or key data that does not decode afterwards,
// is a rejected passphrase. Failures: "unexpected data size", "premature end of data",
// "unrecognized algorithm id", "unsupported processing type", "unsupported encryption algorithm",
// "invalid initialization vector", "non-hexadecimal initialization vector", "invalid private key
// data", and BER decoding errors of a plain file's key data.
DerPrivateKey ReadPemPrivateKey(const CryptoPP::SecByteBlock& content, KeypairImportHandler& handler);

// The key of a DES-EDE3-CBC PEM file: D1 = MD5(P || S), D2 = MD5(D1 || P || S), key = D1 || D2[0..7].
void DerivePemKey(const CryptoPP::SecByteBlock& passphrase, const CryptoPP::byte* salt, CryptoPP::byte* key);

// Whether the DER bytes load as a private key of the algorithm; BER decoding errors pass through.
bool CheckDerPrivateKey(const DerPrivateKey& key);
