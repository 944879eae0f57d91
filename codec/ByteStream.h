// The fields of the suite's binary formats on a byte stream of the crypto library:
//
//   byte      1 byte
//   uint16/32 2 or 4 bytes, most significant first (big-endian) or last (little-endian)
//   uint64    the high big-endian uint32, then the low one
//   string    big-endian uint32 n, then n bytes
//   UTF-16    2 bytes a unit, in the order given
//
// Writers put blocking and never end the message. Readers check every length against the bytes the
// source still holds before anything is allocated; when the source falls short they call the
// caller's hook, which raises the caller's own error and does not return. A failed read leaves the
// source where the failing step stopped.
#pragma once

#include "codec/Utf16.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codec {

// Raises the error of a source that ends inside a field; must not return.
using ShortInputHook = void (*)();

// Calls the hook; ends the process if the hook returns after all.
[[noreturn]] void RaiseShortInput(ShortInputHook shortInput);

void PutBigEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value);
void PutBigEndian64(CryptoPP::BufferedTransformation& target, std::uint64_t value);
void PutLittleEndian16(CryptoPP::BufferedTransformation& target, std::uint16_t value);
void PutLittleEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value);
// The length field, then the bytes.
void PutLengthPrefixed(CryptoPP::BufferedTransformation& target, const void* data, std::uint32_t length);
// The units' bytes, without a length or a terminator.
void PutUtf16(CryptoPP::BufferedTransformation& target, std::u16string_view units, ByteOrder order);

std::uint8_t TakeByte(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
// Exactly length bytes into the caller's buffer.
void TakeBytes(CryptoPP::BufferedTransformation& source, std::uint8_t* data, std::size_t length,
               ShortInputHook shortInput);
std::uint32_t TakeBigEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
std::uint64_t TakeBigEndian64(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
std::uint16_t TakeLittleEndian16(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
std::uint32_t TakeLittleEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
// A string's length field, once the source is known to hold that many bytes behind it.
std::uint32_t TakeStringLength(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
// A string into a block sized to exactly its length (blocks wipe what they release).
void TakeBlockString(CryptoPP::BufferedTransformation& source, CryptoPP::SecByteBlock& block,
                     ShortInputHook shortInput);

// Appends count units, taken as 2 * count bytes, to a container of units; the bytes pass through a
// block that wipes them.
template <class Units>
void TakeUtf16(CryptoPP::BufferedTransformation& source, std::size_t count, ByteOrder order, Units& out,
               ShortInputHook shortInput)
{
    if (source.MaxRetrievable() / 2 < count)
        RaiseShortInput(shortInput);
    CryptoPP::SecByteBlock bytes(2 * count);
    source.Get(bytes.data(), bytes.size());
    DecodeUtf16Bytes(bytes.data(), bytes.size(), order, OddUtf16Byte::Refuse, out);
}

} // namespace codec
