/*
 * Writes and reads fixed-size integers, length-prefixed strings and UTF-16 units on Crypto++ byte
 * streams. Integers pass through a small local array, filled or decoded by the load and store
 * functions of the endian headers. Reads consume the source as they go, and each shortfall ends in
 * RaiseShortInput, so the code after a check can rely on the bytes being there.
 */
#include "codec/ByteStream.h"

#include "codec/BigEndian.h"
#include "codec/LittleEndian.h"

#include <exception>

namespace codec {

// An exception thrown by the hook passes through to the reader's caller. The readers have no
// return path of their own after this call.
void RaiseShortInput(ShortInputHook shortInput)
{
    shortInput();
    std::terminate(); // a hook that returns breaks its contract
}

namespace {

// Size must equal the number of bytes store writes; the compiler does not check that.
template <std::size_t Size, class Value>
void PutStored(CryptoPP::BufferedTransformation& target, void (*store)(unsigned char*, Value), Value value)
{
    unsigned char bytes[Size];
    store(bytes, value);
    target.Put(bytes, Size);
}

template <std::size_t Size, class Value>
Value TakeLoaded(CryptoPP::BufferedTransformation& source, Value (*load)(const unsigned char*),
                 ShortInputHook shortInput)
{
    unsigned char bytes[Size];
    TakeBytes(source, bytes, Size, shortInput);
    return load(bytes);
}

} // namespace

void PutBigEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value)
{
    PutStored<4>(target, StoreBigEndian32, value);
}

void PutBigEndian64(CryptoPP::BufferedTransformation& target, std::uint64_t value)
{
    PutStored<8>(target, StoreBigEndian64, value);
}

void PutLittleEndian16(CryptoPP::BufferedTransformation& target, std::uint16_t value)
{
    PutStored<2>(target, StoreLittleEndian16, value);
}

void PutLittleEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value)
{
    PutStored<4>(target, StoreLittleEndian32, value);
}

void PutLengthPrefixed(CryptoPP::BufferedTransformation& target, const void* data, std::uint32_t length)
{
    PutBigEndian32(target, length);
    // With length 0 the data pointer is not used, so it may be null; the four zero length bytes
    // are still written.
    if (length != 0)
        target.Put(static_cast<const CryptoPP::byte*>(data), length);
}

void PutUtf16(CryptoPP::BufferedTransformation& target, std::u16string_view units, ByteOrder order)
{
    for (const char16_t unit : units) {
        unsigned char bytes[2];
        StoreUtf16(bytes, unit, order);
        target.Put(bytes, sizeof bytes);
    }
}

std::uint8_t TakeByte(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    CryptoPP::byte value = 0;
    if (source.Get(value) != 1)
        RaiseShortInput(shortInput);
    return value;
}

void TakeBytes(CryptoPP::BufferedTransformation& source, std::uint8_t* data, std::size_t length,
               ShortInputHook shortInput)
{
    // Checked before Get, which would otherwise hand over a partial field; on failure the source
    // keeps all its bytes.
    if (source.MaxRetrievable() < length)
        RaiseShortInput(shortInput);
    source.Get(data, length);
}

std::uint32_t TakeBigEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    return TakeLoaded<4>(source, LoadBigEndian32, shortInput);
}

// With 6 bytes left, the high half is consumed and the hook runs with 2 still in the source.
std::uint64_t TakeBigEndian64(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    const std::uint32_t high = TakeBigEndian32(source, shortInput); // taken even when the low half is missing
    return std::uint64_t{high} << 32 | TakeBigEndian32(source, shortInput);
}

std::uint16_t TakeLittleEndian16(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    return TakeLoaded<2>(source, LoadLittleEndian16, shortInput);
}

std::uint32_t TakeLittleEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    return TakeLoaded<4>(source, LoadLittleEndian32, shortInput);
}

// The length field is already consumed when the second check fails: after 00 00 00 05 with 3 bytes
// behind it, the hook runs with those 3 left.
std::uint32_t TakeStringLength(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    const std::uint32_t length = TakeBigEndian32(source, shortInput);
    if (source.MaxRetrievable() < length)
        RaiseShortInput(shortInput);
    return length;
}

void TakeBlockString(CryptoPP::BufferedTransformation& source, CryptoPP::SecByteBlock& block,
                     ShortInputHook shortInput)
{
    const std::uint32_t length = TakeStringLength(source, shortInput);
    // The length was checked against the source, so a forged field cannot ask for more memory than
    // there is input. The block's former content is replaced, even by an empty string.
    block.New(length);
    source.Get(block.data(), length);
}

} // namespace codec
