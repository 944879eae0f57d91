/*
 * Converts a client key between its fields and its byte record, and checks the key blob inside.
 * Decoding runs in two steps: KeyData::Decode fills the fields, then IsValid parses the blob
 * through GetInfo, so a well-formed record can still be refused for its blob.
 */
#include "ssh2/tallowin/codec/ClientKey.h"

#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>

#include <algorithm>

#include <array>

ClientKey::KeyData::KeyData() : insertTime(DateTime::Now(true)) {}

ClientKey::KeyData::KeyData(const CryptoPP::SecByteBlock& blob) : insertTime(DateTime::Now(true)), keyBlob(blob) {}

CryptoPP::SecByteBlock ClientKey::KeyData::Encode() const
{
    CryptoPP::ByteQueue queue;
    CfgEncDec::WriteByte(queue, 0);
    CfgEncDec::WriteByte(queue, version);
    CfgEncDec::WriteUint64(queue, static_cast<std::uint64_t>(insertTime.Microseconds()));
    CfgEncDec::WriteString(queue, comment);
    CfgEncDec::WriteByteBlock(queue, keyBlob);
    queue.Put(trailingData.data(), trailingData.size());
    CryptoPP::SecByteBlock record(static_cast<size_t>(queue.MaxRetrievable()));
    queue.Get(record.data(), record.size());
    return record;
}

void ClientKey::KeyData::Decode(const BYTE* record, size_t size)
{
    CryptoPP::StringStore in(record, size);
    try {
        BYTE writerVersion = 0;
        std::uint64_t microseconds = 0;
        CfgEncDec::ReadByte(in, writerVersion);
        CfgEncDec::ReadByte(in, version);
        CfgEncDec::ReadUint64(in, microseconds);
        CfgEncDec::ReadString(in, comment);
        CfgEncDec::ReadBlockString(in, keyBlob);
        // The higher of the two versions counts: writer 1 with version 0 gives 1, which lets
        // trailing bytes pass the check below.
        version = std::max(version, writerVersion);
        insertTime = DateTime(static_cast<int64_t>(microseconds));
    } catch (const CfgEncDec::CEncodeDecodeException&) {
        throw CryptoPP::InvalidDataFormat("premature end of data");
    }
    // Whatever follows the known fields is kept, and Encode appends it again, so a newer record
    // loses no data when it is stored back.
    trailingData.New(static_cast<size_t>(in.MaxRetrievable()));
    in.Get(trailingData.data(), trailingData.size());
    if (version == 0 && !trailingData.empty())
        throw CryptoPP::InvalidDataFormat("unexpected data");
}

void ClientKey::SetKeyBlob(const CryptoPP::SecByteBlock& keyBlob)
{
    m_data.keyBlob = keyBlob;
    // Called only for its exception: when the blob does not parse, the insert time below stays as
    // it was.
    GetAlgorithm(KeyBlobCheck::Strict);
    m_data.insertTime = DateTime::Now(true);
}

void ClientKey::Decode(const BYTE* record, size_t size, KeyBlobCheck check)
{
    m_data.Decode(record, size);
    if (!IsValid(check))
        throw CryptoPP::InvalidDataFormat("invalid client key");
}

bool ClientKey::IsValid(KeyBlobCheck check) const
{
    // Only InvalidDataFormat counts as an invalid key; other exceptions, such as a failed
    // allocation, pass on to the caller.
    try {
        GetInfo(check);
        return true;
    } catch (const CryptoPP::InvalidDataFormat&) {
        return false;
    }
}

std::string ClientKey::GetInsertTimeText(int precision) const
{
    std::array<char, DateTimeInfo::kMicrosecondsLength> buffer;
    const size_t length = m_data.insertTime.Unpack(precision).Format(buffer);
    // The length comes from Format, so the text does not depend on a terminating zero in the
    // buffer.
    return std::string(buffer.data(), length);
}
