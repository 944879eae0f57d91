#include "clientcfg/ProfileReader.h"

#include "codec/ByteStream.h"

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
    if (bytes.size() % 2 != 0)
        throw CEncodeDecodeException("unexpected end of unicode string");
    out.clear();
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2)
        out.push_back(static_cast<WCHAR>(bytes[i] | (bytes[i + 1] << 8)));
}

void ExpectEnd(CryptoPP::BufferedTransformation& in)
{
    if (in.AnyRetrievable())
        throw CEncodeDecodeException("input configuration data is partialy corrupted");
}

} // namespace EncDec
