/*
 * Puts the primitives of the settings file on a stream and takes them off again, leaving byte
 * order and length checks to the codec helpers. The byte string writers meet in WriteStringBytes,
 * which puts the length before the data. The readers hand FailEndOfPacket to the helpers as the
 * callback for data cut short, so this failure reaches the caller as one exception type with one
 * text.
 */
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include "foundation/AssertionFailed.h"

#include "codec/ByteStream.h"

namespace CfgEncDec {

namespace {

constexpr char16_t EndOfPacket[] = u"unexpected end of packet";

[[noreturn]] void Fail(const char16_t* text)
{
    throw CEncodeDecodeException(text);
}

// The codec helpers take a callback without arguments, so the text is bound here.
[[noreturn]] void FailEndOfPacket()
{
    Fail(EndOfPacket);
}

// The length is stored in 32 bits; a larger size_t would lose its high bits in the cast.
DWORD LengthField(size_t length)
{
    ASSERT(length <= 0xFFFFFFFF);
    return static_cast<DWORD>(length);
}

} // namespace

void WriteByte(BufferedTransformation& out, BYTE value)
{
    out.Put(value);
}

void WriteBoolean(BufferedTransformation& out, bool value)
{
    WriteByte(out, value ? 1 : 0);
}

void WriteUint32(BufferedTransformation& out, DWORD value)
{
    codec::PutBigEndian32(out, value);
}

void WriteUint64(BufferedTransformation& out, std::uint64_t value)
{
    codec::PutBigEndian64(out, value);
}

void WriteStringBytes(BufferedTransformation& out, const void* data, size_t length)
{
    codec::PutLengthPrefixed(out, data, LengthField(length));
}

void WriteString(BufferedTransformation& out, const std::string& text)
{
    WriteStringBytes(out, text.data(), text.size());
}

void WriteDataString(BufferedTransformation& out, const datavect<BYTE>& bytes)
{
    WriteStringBytes(out, bytes.begin(), bytes.size());
}

void WriteByteBlock(BufferedTransformation& out, const CryptoPP::SecByteBlock& bytes)
{
    WriteStringBytes(out, bytes.data(), bytes.size());
}

void WriteWideString(BufferedTransformation& out, const std::u16string& text)
{
    // Doubling 0x7FFFFFFF gives 0xFFFFFFFE, which still fits the uint32 byte count; one more code
    // unit would not.
    ASSERT(text.size() <= 0x7FFFFFFF);
    WriteUint32(out, LengthField(text.size() * 2));
    codec::PutUtf16(out, text, codec::ByteOrder::Little);
}

void WriteMessageEnd(BufferedTransformation& out)
{
    out.MessageEnd();
}

void ReadByte(BufferedTransformation& in, BYTE& value)
{
    value = codec::TakeByte(in, FailEndOfPacket);
}

void ReadBoolean(BufferedTransformation& in, bool& value)
{
    BYTE byte = 0;
    ReadByte(in, byte);
    value = byte != 0;
}

void ReadUint32(BufferedTransformation& in, DWORD& value)
{
    value = codec::TakeBigEndian32(in, FailEndOfPacket);
}

void ReadUint64(BufferedTransformation& in, std::uint64_t& value)
{
    value = codec::TakeBigEndian64(in, FailEndOfPacket);
}

void ReadBytes(BufferedTransformation& in, BYTE* buffer, size_t length)
{
    codec::TakeBytes(in, buffer, length, FailEndOfPacket);
}

void ReadDataString(BufferedTransformation& in, datavect<BYTE>& bytes)
{
    const size_t length = codec::TakeStringLength(in, FailEndOfPacket);
    bytes.resize(0);
    if (bytes.resize(static_cast<DWORD>(length)) != 0)
        Fail(u"string allocation failed");
    // For a zero length the vector stays empty and nothing more is taken from the stream.
    if (length != 0)
        in.Get(bytes.begin(), length);
}

void ReadBlockString(BufferedTransformation& in, CryptoPP::SecByteBlock& bytes)
{
    codec::TakeBlockString(in, bytes, FailEndOfPacket);
}

void ReadString(BufferedTransformation& in, std::string& text)
{
    // The bytes pass through a block that wipes itself on release, so the temporary copy does not
    // linger in memory.
    CryptoPP::SecByteBlock bytes;
    ReadBlockString(in, bytes);
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void ReadWideString(BufferedTransformation& in, std::u16string& text)
{
    const size_t length = codec::TakeStringLength(in, FailEndOfPacket);
    // The length counts bytes: 6 is three code units, 5 would split one. The check comes before
    // text is cleared, so an odd length leaves the caller's string as it was.
    if (length % 2 != 0)
        Fail(u"unexpected end of unicode string");
    text.clear();
    codec::TakeUtf16(in, length / 2, codec::ByteOrder::Little, text, FailEndOfPacket);
}

void ReadMpint(BufferedTransformation& in, CryptoPP::Integer& value)
{
    CryptoPP::SecByteBlock bytes;
    ReadBlockString(in, bytes);
    // SIGNED reads two's complement: the single byte FF gives -1, while 00 FF gives 255.
    value.Decode(bytes.data(), bytes.size(), CryptoPP::Integer::SIGNED);
}

void CheckFullyConsumed(BufferedTransformation& in)
{
    if (in.AnyRetrievable())
        Fail(u"input configuration data is partially corrupted");
}

} // namespace CfgEncDec
