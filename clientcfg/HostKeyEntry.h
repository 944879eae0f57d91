// A trusted host key: its registry record (HostKeyRecord) and its public key (SshPublicKey, whose
// comment and blob are the record's). The record, with the SSH wire primitives:
//
//   #  field           encoding
//   1  leading byte    byte, written as 0
//   2  version byte    byte
//   3  host            string, UTF-8
//   4  port            uint32
//   5  added time      uint64
//   6  comment         string, UTF-8
//   7  key blob        string
//   8  extension data  the remaining bytes; only when the version is 1 or later
//
// The record version is the larger of fields 1 and 2.
#pragma once

#include "clientcfg/SshPublicKey.h"
#include "foundation/DateTime.h"
#include "foundation/TextClasses.h"

#include <cryptopp/queue.h>
#include <cryptopp/secblock.h>

#include <windows.h>

struct HostKeyRecord {
    BYTE version = 0;
    utf8string host;  // as the user gave it
    DWORD port = 0;
    DateTime addedTime = DateTime::Now(true);
    utf8string comment;
    CryptoPP::SecByteBlock keyBlob;
    CryptoPP::ByteQueue extensionData;  // kept unchanged from a version 1 or later record

    HostKeyRecord() = default;
    HostKeyRecord(const HostKeyRecord& other) { Assign(other); }
    HostKeyRecord& operator=(const HostKeyRecord& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~HostKeyRecord() = default;

    // Copies every field, the extension data included.
    void Assign(const HostKeyRecord& other);
    // Fields 1 to 7, then a copy of the extension data.
    void Encode(CryptoPP::BufferedTransformation& out) const;
    // Failures (CryptoPP::InvalidDataFormat): "premature end of data", "unexpected data" (bytes after
    // a version 0 record).
    void Decode(const CryptoPP::SecByteBlock& record);
};

class HostKeyEntry : public SshPublicKey, public HostKeyRecord {
public:
    // An empty entry: no host, port 0, no key.
    HostKeyEntry() = default;
    // A new trusted entry: version 0, the current time, no comment.
    HostKeyEntry(const utf8string& host, DWORD port, const CryptoPP::SecByteBlock& blob);
    HostKeyEntry(const HostKeyEntry& other) : SshPublicKey(), HostKeyRecord(other) {}
    HostKeyEntry& operator=(const HostKeyEntry& other)
    {
        Assign(other);
        return *this;
    }

    utf8string GetComment() const override { return comment; }
    CryptoPP::SecByteBlock GetBlob() const override { return keyBlob; }

    CryptoPP::SecByteBlock Encode() const;
    // HostKeyRecord::Decode, then "invalid host key" when the blob does not parse.
    void Decode(const CryptoPP::SecByteBlock& record);
    // A blob that parses replaces the key and the added time becomes now; a bad blob raises the
    // parse errors and changes nothing.
    void SetKeyBlob(const CryptoPP::SecByteBlock& blob);
};
