// ClientKey: one public key with which the users of a group or account may log in, with its
// comment, the UTC time it entered the list and a format version. Its wire form is the unit in
// which the settings file stores a key and the "Add" instruction takes one:
//
//   byte    writer version, always 0
//   byte    version of the record
//   uint64  insert time, microseconds since 0001-01-01 (UTC)
//   string  comment, UTF-8
//   string  key blob
//   ...     trailing bytes of a newer writer, up to the end (version 1 and above only)
//
// Failures raise CryptoPP::InvalidDataFormat: "premature end of data", "unexpected data",
// "invalid client key", and the key blob texts of SshPublicKey.h.
#pragma once

#include "foundation/DateTime.h"
#include "ssh2/tallowin/codec/SshPublicKey.h"

class ClientKey : public SshPublicKey {
public:
    struct KeyData {
        KeyData();
        // Version 0, inserted now, no comment.
        explicit KeyData(const CryptoPP::SecByteBlock& keyBlob);

        CryptoPP::SecByteBlock Encode() const;
        // Raises "premature end of data" for a record cut short and "unexpected data" for
        // trailing bytes in a record of version 0. A failure leaves the fields partly written.
        void Decode(const BYTE* record, size_t size);

        BYTE version = 0;
        DateTime insertTime;
        std::string comment;            // UTF-8
        CryptoPP::SecByteBlock keyBlob;
        CryptoPP::SecByteBlock trailingData;
    };

    // Version 0, inserted now, empty.
    ClientKey() = default;
    explicit ClientKey(const KeyData& data) : m_data(data) {}

    std::string GetComment() const override { return m_data.comment; }
    CryptoPP::SecByteBlock GetKeyBlob() const override { return m_data.keyBlob; }

    // Replaces the blob, then checks it strictly (raising when it does not parse; the blob stays
    // replaced) and sets the insert time to now.
    void SetKeyBlob(const CryptoPP::SecByteBlock& keyBlob);
    void SetComment(const std::string& comment) { m_data.comment = comment; }

    CryptoPP::SecByteBlock Encode() const { return m_data.Encode(); }
    // Reads the wire form, then raises "invalid client key" when the blob fails the check.
    void Decode(const BYTE* record, size_t size, KeyBlobCheck check);
    // False when the blob fails the check with InvalidDataFormat.
    bool IsValid(KeyBlobCheck check) const;

    // ISO 8601 UTC text of the insert time, precision as DateTimeInfo::Precision.
    std::string GetInsertTimeText(int precision) const;

    const KeyData& Data() const { return m_data; }

private:
    KeyData m_data;
};
