// SSH binary data types (RFC 4251 section 5) written to and read from a BufferedTransformation.
// Writers append with a blocking put and never end the message. Readers take the fields in order;
// a field that the source cannot supply throws CauseToDisconnect (protocol error, "unexpected end
// of packet") and no length read from the source is allocated before the bytes are known present.
#pragma once

#include "DuDarLib/datavect.h"

#include "codec/ByteStream.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/integer.h>
#include <cryptopp/asn.h>
#include <cryptopp/secblock.h>

#include <cstdint>
#include <string>

namespace SSH {

using CryptoPP::BufferedTransformation;
using CryptoPP::byte;

// The hook of the layer's big-endian fields: throws CauseToDisconnect (protocol error, "unexpected end
// of packet").
[[noreturn]] void ThrowEndOfPacket();

void WriteByte(BufferedTransformation& target, byte value);
void WriteBoolean(BufferedTransformation& target, bool value);
inline void WriteUint32(BufferedTransformation& target, uint32_t value) { codec::PutBigEndian32(target, value); }
inline void WriteUint64(BufferedTransformation& target, uint64_t value) { codec::PutBigEndian64(target, value); }
void WriteRaw(BufferedTransformation& target, const byte* data, size_t length);
void WriteStringBytes(BufferedTransformation& target, const byte* data, size_t length);
void WriteString(BufferedTransformation& target, const std::string& value);
void WriteCString(BufferedTransformation& target, const char* text);
void WriteByteBlock(BufferedTransformation& target, const CryptoPP::SecByteBlock& block);
void WriteParamString(BufferedTransformation& target, const CryptoPP::ConstByteArrayParameter& value);
// The vector must not hold a failed allocation (asserted).
void WriteDataString(BufferedTransformation& target, const datavect<BYTE>& value);
// Writes everything the source can deliver as one string; the source keeps its bytes.
// Returns the number of bytes copied.
uint32_t WriteQueueString(BufferedTransformation& target, const BufferedTransformation& source);
// The DER encoding of the identifier as one string.
void WriteOid(BufferedTransformation& target, const CryptoPP::OID& oid);
// Minimal two's-complement form; zero is the empty string.
void WriteMpint(BufferedTransformation& target, const CryptoPP::Integer& value);

inline void ReadByte(BufferedTransformation& source, byte& value) { value = codec::TakeByte(source, ThrowEndOfPacket); }
// Any nonzero byte is true.
void ReadBoolean(BufferedTransformation& source, bool& value);
inline void ReadUint32(BufferedTransformation& source, uint32_t& value) { value = codec::TakeBigEndian32(source, ThrowEndOfPacket); }
inline void ReadUint64(BufferedTransformation& source, uint64_t& value) { value = codec::TakeBigEndian64(source, ThrowEndOfPacket); }
inline void ReadRaw(BufferedTransformation& source, byte* data, size_t length) { codec::TakeBytes(source, data, length, ThrowEndOfPacket); }
inline void ReadBlockString(BufferedTransformation& source, CryptoPP::SecByteBlock& block) { codec::TakeBlockString(source, block, ThrowEndOfPacket); }
void ReadString(BufferedTransformation& source, std::string& value);
// A vector that cannot take the string throws std::bad_alloc.
void ReadDataString(BufferedTransformation& source, datavect<BYTE>& value);
// Moves the string's bytes, without their length, to the target.
void ReadStringInto(BufferedTransformation& source, BufferedTransformation& target);
// A malformed encoding raises the crypto library's BER decoding error.
void ReadOid(BufferedTransformation& source, CryptoPP::OID& oid);
void ReadMpint(BufferedTransformation& source, CryptoPP::Integer& value);
// Reads the message number; any other number than expected is a protocol error.
void ExpectMessageNumber(BufferedTransformation& source, byte expected);

// Channel names built from 32-bit numbers: four bytes, big-endian.
std::string Uint32ToString(uint32_t value);
// The first four bytes big-endian; a shorter text counts as padded with zero bytes at its end.
uint32_t StringToUint32(const std::string& text);
// The text without trailing tabs, line feeds, carriage returns and blanks.
std::string TrimRight(const std::string& text);

} // namespace SSH
