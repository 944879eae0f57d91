#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include "foundation/AssertionFailed.h"

namespace CfgEncDec {

namespace {

constexpr char16_t EndOfPacket[] = u"unexpected end of packet";

[[noreturn]] void Fail(const char16_t* text)
{
    throw CEncodeDecodeException(text);
}

DWORD LengthField(size_t length)
{
    ASSERT(length <= 0xFFFFFFFF);
    return static_cast<DWORD>(length);
}

// The length of a string whose bytes are all still in the stream.
size_t ReadLength(BufferedTransformation& in)
{
    DWORD length = 0;
    ReadUint32(in, length);
    if (in.MaxRetrievable() < length)
        Fail(EndOfPacket);
    return length;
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
    const BYTE bytes[4] = {BYTE(value >> 24), BYTE(value >> 16), BYTE(value >> 8), BYTE(value)};
    out.Put(bytes, sizeof bytes);
}

void WriteUint64(BufferedTransformation& out, std::uint64_t value)
{
    WriteUint32(out, static_cast<DWORD>(value >> 32));
    WriteUint32(out, static_cast<DWORD>(value));
}

void WriteStringBytes(BufferedTransformation& out, const void* data, size_t length)
{
    WriteUint32(out, LengthField(length));
    if (length != 0)
        out.Put(static_cast<const BYTE*>(data), length);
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
    ASSERT(text.size() <= 0x7FFFFFFF);
    WriteUint32(out, LengthField(text.size() * 2));
    for (const char16_t unit : text) {
        const BYTE bytes[2] = {BYTE(unit), BYTE(unit >> 8)};
        out.Put(bytes, sizeof bytes);
    }
}

void WriteMessageEnd(BufferedTransformation& out)
{
    out.MessageEnd();
}

void ReadByte(BufferedTransformation& in, BYTE& value)
{
    if (in.Get(value) != 1)
        Fail(EndOfPacket);
}

void ReadBoolean(BufferedTransformation& in, bool& value)
{
    BYTE byte = 0;
    ReadByte(in, byte);
    value = byte != 0;
}

void ReadUint32(BufferedTransformation& in, DWORD& value)
{
    BYTE bytes[4];
    ReadBytes(in, bytes, sizeof bytes);
    value = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
}

void ReadUint64(BufferedTransformation& in, std::uint64_t& value)
{
    DWORD high = 0;
    DWORD low = 0;
    ReadUint32(in, high);
    ReadUint32(in, low);
    value = (std::uint64_t(high) << 32) | low;
}

void ReadBytes(BufferedTransformation& in, BYTE* buffer, size_t length)
{
    if (in.MaxRetrievable() < length)
        Fail(EndOfPacket);
    in.Get(buffer, length);
}

void ReadDataString(BufferedTransformation& in, datavect<BYTE>& bytes)
{
    const size_t length = ReadLength(in);
    bytes.resize(0);
    if (bytes.resize(static_cast<DWORD>(length)) != 0)
        Fail(u"string allocation failed");
    if (length != 0)
        in.Get(bytes.begin(), length);
}

void ReadBlockString(BufferedTransformation& in, CryptoPP::SecByteBlock& bytes)
{
    const size_t length = ReadLength(in);
    bytes.New(length);
    in.Get(bytes.data(), length);
}

void ReadString(BufferedTransformation& in, std::string& text)
{
    CryptoPP::SecByteBlock bytes;
    ReadBlockString(in, bytes);
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void ReadWideString(BufferedTransformation& in, std::u16string& text)
{
    const size_t length = ReadLength(in);
    if (length % 2 != 0)
        Fail(u"unexpected end of unicode string");
    CryptoPP::SecByteBlock bytes(length);
    in.Get(bytes.data(), length);
    text.assign(length / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

void ReadMpint(BufferedTransformation& in, CryptoPP::Integer& value)
{
    CryptoPP::SecByteBlock bytes;
    ReadBlockString(in, bytes);
    value.Decode(bytes.data(), bytes.size(), CryptoPP::Integer::SIGNED);
}

void CheckFullyConsumed(BufferedTransformation& in)
{
    if (in.AnyRetrievable())
        Fail(u"input configuration data is partially corrupted");
}

} // namespace CfgEncDec
