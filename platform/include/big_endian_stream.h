// The big-endian fields of the suite's binary formats on a byte stream of the crypto library:
//
//   byte     1 byte
//   uint32   4 bytes, most significant first
//   uint64   the high uint32, then the low one
//   string   uint32 n, then n bytes
//
// Writers put blocking and never end the message. Readers check every length against the bytes the
// source still holds before anything is allocated; when the source falls short they call the
// caller's hook, which raises the caller's own error and does not return. A failed read leaves the
// source where the failing step stopped.
#pragma once

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Raises the error of a source that ends inside a field; must not return.
using ShortInputHook = void (*)();

void PutBigEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value);
void PutBigEndian64(CryptoPP::BufferedTransformation& target, std::uint64_t value);
// The length field, then the bytes.
void PutLengthPrefixed(CryptoPP::BufferedTransformation& target, const void* data, std::uint32_t length);

std::uint8_t TakeByte(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
// Exactly length bytes into the caller's buffer.
void TakeBytes(CryptoPP::BufferedTransformation& source, std::uint8_t* data, std::size_t length,
               ShortInputHook shortInput);
std::uint32_t TakeBigEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
std::uint64_t TakeBigEndian64(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
// A string's length field, once the source is known to hold that many bytes behind it.
std::uint32_t TakeStringLength(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput);
// A string into a block sized to exactly its length (blocks wipe what they release).
void TakeBlockString(CryptoPP::BufferedTransformation& source, CryptoPP::SecByteBlock& block,
                     ShortInputHook shortInput);

} // namespace platform
