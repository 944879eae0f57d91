#include "clientcfg/ProfileReader.h"

namespace EncDec {

namespace {

const char kShort[] = "unexpected end of packet";

void GetRaw(CryptoPP::BufferedTransformation& in, BYTE* out, size_t count)
{
    if (in.MaxRetrievable() < count)
        throw CEncodeDecodeException(kShort);
    in.Get(out, count);
}

} // namespace

BYTE GetByte(CryptoPP::BufferedTransformation& in)
{
    BYTE value;
    GetRaw(in, &value, 1);
    return value;
}

bool GetBoolean(CryptoPP::BufferedTransformation& in) { return GetByte(in) != 0; }

DWORD GetWord32(CryptoPP::BufferedTransformation& in)
{
    BYTE bytes[4];
    GetRaw(in, bytes, 4);
    return (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
}

void GetBytes(CryptoPP::BufferedTransformation& in, CryptoPP::SecByteBlock& out)
{
    const DWORD length = GetWord32(in);
    // Checked before allocating, so a hostile length costs nothing.
    if (in.MaxRetrievable() < length)
        throw CEncodeDecodeException(kShort);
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
