// Field writers and readers over the crypto library's transformations.
#include "gorvat/PacketFields.h"

#include "codec/ByteStream.h"
#include "codec/LittleEndian.h"

#include <crypto++/misc.h>

#include <string>

namespace xol {
namespace {

// Moves single packet fields between variables and the little-endian bytes of a Crypto++
// transformation. The fixed-size readers hand ShortSource to the codec's take functions as the way
// to raise on a short source. XolReadString tests the source itself first, because its size is
// known only from its own count.
[[noreturn]] void ShortSource() { throw XolDecodeError(); }

} // namespace

void XolWriteByte(CryptoPP::BufferedTransformation& target, BYTE value) { target.Put(value); }
void XolWriteBool(CryptoPP::BufferedTransformation& target, bool value) { target.Put(CryptoPP::byte(value ? 1 : 0)); }
void XolWriteWord16(CryptoPP::BufferedTransformation& target, WORD value) { codec::PutLittleEndian16(target, value); }
void XolWriteWord32(CryptoPP::BufferedTransformation& target, DWORD value) { codec::PutLittleEndian32(target, value); }

size_t XolReadByte(CryptoPP::BufferedTransformation& source, BYTE& value)
{
    value = codec::TakeByte(source, ShortSource);
    return 1;
}

size_t XolReadBool(CryptoPP::BufferedTransformation& source, bool& value)
{
    value = codec::TakeByte(source, ShortSource) != 0;
    return 1;
}

size_t XolReadWord16(CryptoPP::BufferedTransformation& source, WORD& value)
{
    value = codec::TakeLittleEndian16(source, ShortSource);
    return 2;
}

size_t XolReadWord32(CryptoPP::BufferedTransformation& source, DWORD& value)
{
    value = codec::TakeLittleEndian32(source, ShortSource);
    return 4;
}

size_t XolReadCell(CryptoPP::BufferedTransformation& source, CHAR_INFO& cell)
{
    // Character first, then attributes: 41 00 07 00 becomes 'A' with attributes 0x0007.
    CryptoPP::byte bytes[4];
    codec::TakeBytes(source, bytes, sizeof bytes, ShortSource);
    cell.Char.UnicodeChar = codec::LoadUtf16(bytes, codec::ByteOrder::Little);
    cell.Attributes = codec::LoadLittleEndian16(bytes + 2);
    return sizeof bytes;
}

size_t XolReadString(CryptoPP::BufferedTransformation& source, widestring& text)
{
    CryptoPP::byte count[2];
    if (source.MaxRetrievable() < sizeof count)
        throw XolDecodeError();
    // Peeks at the count, so a string that turns out to be cut short is still whole in the source
    // when the error is raised.
    source.Peek(count, sizeof count);
    const size_t n = codec::LoadLittleEndian16(count);
    // The subtraction cannot wrap, since two bytes were found above. A count of 6 with 5 bytes
    // behind it raises, and so does an odd count.
    if (n % 2 != 0 || source.MaxRetrievable() - sizeof count < n)
        throw XolDecodeError();
    source.Skip(sizeof count);
    std::u16string units;
    // Growing step by step could release smaller buffers that still hold parts of the text.
    units.reserve(n / 2); // one buffer, wiped below
    codec::TakeUtf16(source, n / 2, codec::ByteOrder::Little, units, ShortSource);
    text = widestring(units.data(), DWORD(units.size()));
    CryptoPP::SecureWipeBuffer(units.data(), units.size());
    // A count of 6 yields three units and returns 8.
    return n + sizeof count;
}

} // namespace xol
