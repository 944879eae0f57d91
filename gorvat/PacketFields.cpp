// Field writers and readers over the crypto library's transformations.
#include "gorvat/PacketFields.h"

#include <crypto++/misc.h>

#include <vector>

namespace xol {
namespace {

template <size_t N>
void WriteLittleEndian(CryptoPP::BufferedTransformation& target, std::uint32_t value)
{
    CryptoPP::byte bytes[N];
    for (size_t i = 0; i < N; ++i, value >>= 8)
        bytes[i] = CryptoPP::byte(value & 0xFF);
    target.Put2(bytes, N, 0, true);
}

// Takes exactly `count` bytes from the front, or raises with the source untouched.
void Take(CryptoPP::BufferedTransformation& source, CryptoPP::byte* bytes, size_t count)
{
    if (source.MaxRetrievable() < count)
        throw XolDecodeError();
    source.Get(bytes, count);
}

template <size_t N>
std::uint32_t ReadLittleEndian(CryptoPP::BufferedTransformation& source)
{
    CryptoPP::byte bytes[N];
    Take(source, bytes, N);
    std::uint32_t value = 0;
    for (size_t i = N; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

void XolWriteByte(CryptoPP::BufferedTransformation& target, BYTE value) { WriteLittleEndian<1>(target, value); }
void XolWriteBool(CryptoPP::BufferedTransformation& target, bool value) { WriteLittleEndian<1>(target, value ? 1 : 0); }
void XolWriteWord16(CryptoPP::BufferedTransformation& target, WORD value) { WriteLittleEndian<2>(target, value); }
void XolWriteWord32(CryptoPP::BufferedTransformation& target, DWORD value) { WriteLittleEndian<4>(target, value); }

size_t XolReadByte(CryptoPP::BufferedTransformation& source, BYTE& value)
{
    value = BYTE(ReadLittleEndian<1>(source));
    return 1;
}

size_t XolReadBool(CryptoPP::BufferedTransformation& source, bool& value)
{
    value = ReadLittleEndian<1>(source) != 0;
    return 1;
}

size_t XolReadWord16(CryptoPP::BufferedTransformation& source, WORD& value)
{
    value = WORD(ReadLittleEndian<2>(source));
    return 2;
}

size_t XolReadWord32(CryptoPP::BufferedTransformation& source, DWORD& value)
{
    value = ReadLittleEndian<4>(source);
    return 4;
}

size_t XolReadCell(CryptoPP::BufferedTransformation& source, CHAR_INFO& cell)
{
    const std::uint32_t both = ReadLittleEndian<4>(source);
    cell.Char.UnicodeChar = WCHAR(both & 0xFFFF);
    cell.Attributes = WORD(both >> 16);
    return 4;
}

size_t XolReadString(CryptoPP::BufferedTransformation& source, widestring& text)
{
    CryptoPP::byte count[2];
    if (source.MaxRetrievable() < 2)
        throw XolDecodeError();
    source.Peek(count, 2);
    const size_t n = size_t(count[0]) | size_t(count[1]) << 8;
    if (n % 2 != 0 || source.MaxRetrievable() - 2 < n)
        throw XolDecodeError();
    source.Skip(2);
    std::vector<CryptoPP::byte> bytes(n);
    source.Get(bytes.data(), n);
    std::u16string units(n / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    text = widestring(units.data(), DWORD(units.size()));
    CryptoPP::SecureWipeBuffer(bytes.data(), bytes.size());
    CryptoPP::SecureWipeBuffer(units.data(), units.size());
    return n + 2;
}

} // namespace xol
