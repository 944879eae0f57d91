// Public-key import: a file's content is tried as an SSH2 public key file, a one-line key, the
// key blob in hexadecimal and the raw key blob, in this order; the first that gives a key blob
// passing the strict check (KeyBlobCheck::Strict) gives the one imported key.
#pragma once

#include "ssh2/tallowin/codec/ClientKey.h"

#include <vector>

enum class KeyImportFormat { Ssh2PublicKeyFile, OneLinePublicKey, HexKeyBlob, RawKeyBlob };

// What the import consults; this base allows every format and ignores the notifications.
class KeyImportOptions {
public:
    virtual ~KeyImportOptions() = default;
    virtual bool MayTry(KeyImportFormat) const { return true; }
    // Just before the format is tried.
    virtual void OnTrying(KeyImportFormat) {}
    virtual void OnFinished(bool /*imported*/) {}
};

class ImportedKeys {
public:
    // Appends one key (inserted now) and returns true, or raises CryptoPP::InvalidDataFormat
    // "unrecognized or invalid import format". Exceptions other than InvalidDataFormat from the
    // formats after the first leave the import.
    bool Import(const CryptoPP::SecByteBlock& content, KeyImportOptions& options);

    std::vector<ClientKey> keys;
};
