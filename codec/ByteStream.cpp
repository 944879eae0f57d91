#include "codec/ByteStream.h"

#include "codec/BigEndian.h"
#include "codec/LittleEndian.h"

#include <exception>

namespace codec {

void RaiseShortInput(ShortInputHook shortInput)
{
    shortInput();
    std::terminate(); // a hook that returns breaks its contract
}

void PutBigEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value)
{
    unsigned char bytes[4];
    StoreBigEndian32(bytes, value);
    target.Put(bytes, sizeof bytes);
}

void PutBigEndian64(CryptoPP::BufferedTransformation& target, std::uint64_t value)
{
    unsigned char bytes[8];
    StoreBigEndian64(bytes, value);
    target.Put(bytes, sizeof bytes);
}

void PutLittleEndian16(CryptoPP::BufferedTransformation& target, std::uint16_t value)
{
    unsigned char bytes[2];
    StoreLittleEndian16(bytes, value);
    target.Put(bytes, sizeof bytes);
}

void PutLittleEndian32(CryptoPP::BufferedTransformation& target, std::uint32_t value)
{
    unsigned char bytes[4];
    StoreLittleEndian32(bytes, value);
    target.Put(bytes, sizeof bytes);
}

void PutLengthPrefixed(CryptoPP::BufferedTransformation& target, const void* data, std::uint32_t length)
{
    PutBigEndian32(target, length);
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
    if (source.MaxRetrievable() < length)
        RaiseShortInput(shortInput);
    source.Get(data, length);
}

std::uint32_t TakeBigEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    unsigned char bytes[4];
    TakeBytes(source, bytes, sizeof bytes, shortInput);
    return LoadBigEndian32(bytes);
}

std::uint64_t TakeBigEndian64(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    const std::uint32_t high = TakeBigEndian32(source, shortInput); // taken even when the low half is missing
    return std::uint64_t{high} << 32 | TakeBigEndian32(source, shortInput);
}

std::uint16_t TakeLittleEndian16(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    unsigned char bytes[2];
    TakeBytes(source, bytes, sizeof bytes, shortInput);
    return LoadLittleEndian16(bytes);
}

std::uint32_t TakeLittleEndian32(CryptoPP::BufferedTransformation& source, ShortInputHook shortInput)
{
    unsigned char bytes[4];
    TakeBytes(source, bytes, sizeof bytes, shortInput);
    return LoadLittleEndian32(bytes);
}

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
    block.New(length);
    source.Get(block.data(), length);
}

} // namespace codec
