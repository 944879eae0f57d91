/*
 * Converts a trusted host key to and from its stored bytes. HostKeyRecord writes and reads the
 * fields in one fixed order; HostKeyEntry packs that output into a block of exact size and, when
 * decoding, also requires a usable key. Trailing bytes of later versions pass through
 * extensionData, so decoding and encoding again keeps them.
 */
#include "clientcfg/HostKeyEntry.h"

#include "clientcfg/RecordFields.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

void HostKeyRecord::Assign(const HostKeyRecord& other)
{
    if (this == &other)
        return;
    version = other.version;
    host = other.host;
    port = other.port;
    addedTime = other.addedTime;
    comment = other.comment;
    keyBlob = other.keyBlob;
    extensionData = other.extensionData;
}

void HostKeyRecord::Encode(CryptoPP::BufferedTransformation& out) const
{
    SSH::WriteByte(out, 0);
    SSH::WriteByte(out, version);
    SSH::WriteString(out, host);
    SSH::WriteUint32(out, port);
    SSH::WriteUint64(out, static_cast<uint64_t>(addedTime.Microseconds()));
    SSH::WriteString(out, comment);
    SSH::WriteByteBlock(out, keyBlob);
    // TransferAllTo empties its source, so a copy is drained and the record keeps its own bytes.
    CryptoPP::ByteQueue extension(extensionData);
    extension.TransferAllTo(out);
}

// Fields are overwritten as they are read, so after an exception the object may hold a mix of new
// and old values.
void HostKeyRecord::Decode(const CryptoPP::SecByteBlock& record)
{
    CryptoPP::StringStore in(record.data(), record.size());
    ReadRecordFields(PrematureEndOfData, [&] {
        BYTE leading = 0;
        BYTE versionByte = 0;
        SSH::ReadByte(in, leading);
        SSH::ReadByte(in, versionByte);
        // A record starting with 1, 0 has version 1 and is written back as 0, 1.
        version = std::max(leading, versionByte);
        SSH::ReadString(in, host);
        SSH::ReadUint32(in, port);
        uint64_t time = 0;
        SSH::ReadUint64(in, time);
        addedTime = DateTime(static_cast<int64_t>(time));
        SSH::ReadString(in, comment);
        SSH::ReadBlockString(in, keyBlob);
    });
    // The transfer appends, so bytes of an earlier record must go first.
    extensionData.Clear();
    in.TransferAllTo(extensionData);
    if (version == 0 && !extensionData.IsEmpty())
        throw CryptoPP::InvalidDataFormat("unexpected data");
}

HostKeyEntry::HostKeyEntry(const utf8string& host, DWORD port, const CryptoPP::SecByteBlock& blob)
{
    this->host = host;
    this->port = port;
    keyBlob = blob;
}

CryptoPP::SecByteBlock HostKeyEntry::Encode() const
{
    CryptoPP::ByteQueue out;
    HostKeyRecord::Encode(out);
    CryptoPP::SecByteBlock record(static_cast<size_t>(out.CurrentSize()));
    out.Get(record.data(), record.size());
    return record;
}

void HostKeyEntry::Decode(const CryptoPP::SecByteBlock& record)
{
    HostKeyRecord::Decode(record);
    if (!IsValid())
        throw CryptoPP::InvalidDataFormat("invalid host key");
}

void HostKeyEntry::SetKeyBlob(const CryptoPP::SecByteBlock& blob)
{
    // The call is made for its exception only and must stay ahead of both assignments.
    ParsePublicKeyBlob(blob);
    keyBlob = blob;
    addedTime = DateTime::Now(true);
}
