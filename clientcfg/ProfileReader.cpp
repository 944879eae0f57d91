#include "clientcfg/ProfileReader.h"

#include "codec/ByteStream.h"
#include "codec/Utf16.h"

namespace EncDec {

namespace {

const char kShort[] = "unexpected end of packet";

[[noreturn]] void FailShort()
{
    throw CEncodeDecodeException(kShort);
}

} // namespace

BYTE GetByte(CryptoPP::BufferedTransformation& in)
{
    return codec::TakeByte(in, FailShort);
}

bool GetBoolean(CryptoPP::BufferedTransformation& in) { return GetByte(in) != 0; }

DWORD GetWord32(CryptoPP::BufferedTransformation& in)
{
    return codec::TakeBigEndian32(in, FailShort);
}

void GetBytes(CryptoPP::BufferedTransformation& in, CryptoPP::SecByteBlock& out)
{
    // Checked before allocating, so a hostile length costs nothing.
    const DWORD length = codec::TakeStringLength(in, FailShort);
    out.CleanNew(length);
    in.Get(out.data(), length);
}

void GetString(CryptoPP::BufferedTransformation& in, std::string& out)
{
    CryptoPP::SecByteBlock bytes;
    GetBytes(in, bytes);
    out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void GetUnicodeString(CryptoPP::BufferedTransformation& in, widestring& out)
{
    CryptoPP::SecByteBlock bytes;
    GetBytes(in, bytes);
    out.clear();
    out.reserve(bytes.size() / 2);
    if (!codec::DecodeUtf16Bytes(bytes.data(), bytes.size(), codec::ByteOrder::Little, codec::OddUtf16Byte::Refuse, out))
        throw CEncodeDecodeException("unexpected end of unicode string");
}

void ExpectEnd(CryptoPP::BufferedTransformation& in)
{
    if (in.AnyRetrievable())
        throw CEncodeDecodeException("input configuration data is partialy corrupted");
}

} // namespace EncDec
