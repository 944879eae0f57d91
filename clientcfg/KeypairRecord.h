// The keypair record: a user keypair as the keypair store keeps it per slot and key files hold it.
// Fields in order, with the SSH wire primitives:
//
//   #  field                  encoding                 present
//   1  leading byte           byte                     always
//   2  comment                string, UTF-8            always
//   3  public key blob        string                   always
//   4  protected private key  string (a secret box)    always
//   5  passphrase protected   boolean                  always
//   6  version byte           byte                     when field 1 is nonzero or bytes follow field 5
//   7  created time           uint64                   when the record version is at least 1
//   8  extension data         the remaining bytes      when the record version is at least 2
//
// The record version is the larger of fields 1 and 6. The client only reads records.
#pragma once

#include "foundation/DateTime.h"
#include "foundation/TextClasses.h"

#include <cryptopp/queue.h>
#include <cryptopp/secblock.h>

#include <windows.h>

struct KeypairRecord {
    utf8string comment;
    CryptoPP::SecByteBlock publicKeyBlob;
    // A secret box of the DER private key, under the passphrase or EmbeddedKey2.
    CryptoPP::SecByteBlock protectedPrivateKey;
    bool passphraseProtected = false;
    // Memory only: the passphrase in a secret box under EmbeddedKey1; empty when none is known.
    CryptoPP::SecByteBlock protectedPassphrase;
    BYTE version = 1;
    DateTime createdTime = DateTime::Now(true);
    CryptoPP::ByteQueue extensionData;  // the bytes after the known fields of a version 2 or later record

    KeypairRecord() = default;
    KeypairRecord(const KeypairRecord& other) { Assign(other); }
    KeypairRecord& operator=(const KeypairRecord& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~KeypairRecord();

    // Copies every field; the old texts are wiped and the blocks zeroed as they are replaced.
    void Assign(const KeypairRecord& other);
    // Reads a record into the fields. Failures (CryptoPP::InvalidDataFormat): "premature end of data",
    // "unexpected data" (bytes after a version 0 or 1 record). The record is then partly filled.
    void Decode(const CryptoPP::SecByteBlock& blob);
};
