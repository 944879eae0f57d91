/*
 * Turns SSH fields into bytes on a crypto library transformation and back. The string-shaped
 * writers end in WriteStringBytes or WriteQueueString, which put a 32-bit big-endian length before
 * the data; object identifiers and big integers are encoded first and then sent the same way.
 * Readers consume what they return, so calls must follow the field order of the message, and a
 * source that runs dry ends in ThrowEndOfPacket.
 */
#include "ssh2/sshlib/Wire.h"

#include "ssh2/sshlib/SshErrors.h"

#include "codec/BigEndian.h"

#include <cryptopp/queue.h>
#include <cryptopp/filters.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace SSH {

void ThrowEndOfPacket()
{
    Disconnect(DisconnectProtocolError, "unexpected end of packet");
}

void WriteByte(BufferedTransformation& target, byte value)
{
    target.Put(value);
}

void WriteBoolean(BufferedTransformation& target, bool value)
{
    target.Put(static_cast<byte>(value ? 1 : 0));
}

void WriteRaw(BufferedTransformation& target, const byte* data, size_t length)
{
    target.Put(data, length);
}

void WriteStringBytes(BufferedTransformation& target, const byte* data, size_t length)
{
    // The length field has 32 bits, so a longer string would be announced with a truncated length.
    // The check comes before the first put, so a refused string leaves the target as it was.
    if (length > UINT32_MAX)
        throw CryptoPP::InvalidArgument("SSH::WriteStringBytes(): string too long");
    codec::PutLengthPrefixed(target, data, static_cast<uint32_t>(length));
}

void WriteString(BufferedTransformation& target, const std::string& value)
{
    WriteStringBytes(target, reinterpret_cast<const byte*>(value.data()), value.size());
}

void WriteCString(BufferedTransformation& target, const char* text)
{
    WriteString(target, std::string(text));
}

void WriteByteBlock(BufferedTransformation& target, const CryptoPP::SecByteBlock& block)
{
    WriteStringBytes(target, block.data(), block.size());
}

void WriteParamString(BufferedTransformation& target, const CryptoPP::ConstByteArrayParameter& value)
{
    WriteStringBytes(target, value.begin(), value.size());
}

void WriteDataString(BufferedTransformation& target, const datavect<BYTE>& value)
{
    WriteStringBytes(target, value.begin(), value.size());
}

uint32_t WriteQueueString(BufferedTransformation& target, const BufferedTransformation& source)
{
    const CryptoPP::lword length = source.MaxRetrievable();
    if (length > UINT32_MAX)
        throw CryptoPP::InvalidArgument("SSH::WriteQueueString(): string too long");
    WriteUint32(target, static_cast<uint32_t>(length));
    // CopyTo leaves the source full, where TransferTo would drain it.
    source.CopyTo(target);
    return static_cast<uint32_t>(length);
}

void WriteOid(BufferedTransformation& target, const CryptoPP::OID& oid)
{
    CryptoPP::ByteQueue encoded;
    oid.DEREncode(encoded);
    WriteQueueString(target, encoded);
}

void WriteMpint(BufferedTransformation& target, const CryptoPP::Integer& value)
{
    // MinEncodedSize gives one byte even for zero, hence the separate case. The signed form spends
    // an extra byte when the top bit is set: 128 is encoded as 00 80 and goes out as 00 00 00 02
    // 00 80.
    const size_t length = value.IsZero() ? 0 : value.MinEncodedSize(CryptoPP::Integer::SIGNED);
    CryptoPP::SecByteBlock encoded(length);
    value.Encode(encoded.data(), length, CryptoPP::Integer::SIGNED);
    WriteByteBlock(target, encoded);
}

void ReadBoolean(BufferedTransformation& source, bool& value)
{
    byte b = 0;
    ReadByte(source, b);
    value = b != 0;
}

void ReadString(BufferedTransformation& source, std::string& value)
{
    CryptoPP::SecByteBlock block;
    ReadBlockString(source, block);
    value.assign(reinterpret_cast<const char*>(block.data()), block.size());
}

void ReadDataString(BufferedTransformation& source, datavect<BYTE>& value)
{
    const uint32_t length = codec::TakeStringLength(source, ThrowEndOfPacket);
    // A nonzero result means the vector could not grow; the Get below would then write into room
    // it does not have.
    if (value.resize(length) != 0)
        throw std::bad_alloc();
    source.Get(value.begin(), length);
}

void ReadStringInto(BufferedTransformation& source, BufferedTransformation& target)
{
    const uint32_t length = codec::TakeStringLength(source, ThrowEndOfPacket);
    source.TransferTo(target, length);
}

void ReadOid(BufferedTransformation& source, CryptoPP::OID& oid)
{
    std::string encoded;
    ReadString(source, encoded);
    // The store reads from the string's own memory, so encoded has to outlive it.
    CryptoPP::StringStore der(encoded);
    oid.BERDecode(der);
}

void ReadMpint(BufferedTransformation& source, CryptoPP::Integer& value)
{
    CryptoPP::SecByteBlock block;
    ReadBlockString(source, block);
    // The crypto library takes the sign of an empty encoding from a byte it never read.
    if (block.empty())
        value = CryptoPP::Integer::Zero();
    else
        value.Decode(block.data(), block.size(), CryptoPP::Integer::SIGNED);
}

void ExpectMessageNumber(BufferedTransformation& source, byte expected)
{
    byte received = 0;
    ReadByte(source, received);
    // The number is consumed even when it does not match. A byte promotes to int in to_string, so
    // the text shows 52 and not a character.
    if (received != expected)
        Disconnect(DisconnectProtocolError, "unexpected message number " + std::to_string(received) +
                                                ", should be " + std::to_string(expected));
}

std::string Uint32ToString(uint32_t value)
{
    std::string text;
    codec::AppendBigEndian32(text, value);
    return text;
}

uint32_t StringToUint32(const std::string& text)
{
    unsigned char bytes[4] = {}; // the bytes a short text lacks are zero; bytes past four are ignored
    // "AB" gives 0x41420000, and "ABCDE" gives the same number as "ABCD".
    std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), sizeof bytes));
    return codec::LoadBigEndian32(bytes);
}

std::string TrimRight(const std::string& text)
{
    // For "ls \r\n" end is 1 and two characters are kept; empty or all-blank text gives npos,
    // which must not reach the addition.
    const size_t end = text.find_last_not_of("\t\n\r ");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace SSH
