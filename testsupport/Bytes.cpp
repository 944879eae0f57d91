/*
 * Converts between raw bytes and the forms tests write or print. Both hex parsers share one
 * template that joins digits into pairs and throws on bad input instead of returning a partial
 * result. The queue helpers copy whole strings into and out of Crypto++ queues, and the UTF-16
 * conversion leaves the decoding rules to the codec.
 */
#include "testsupport/Bytes.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <stdexcept>

namespace testsupport {
namespace {

int DigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

template <class Out>
Out DecodeHex(std::string_view hex)
{
    Out bytes;
    // Holds the first digit of a pair until its second arrives, and is -1 between pairs. Blanks
    // don't touch it, so "4 1" gives the byte 0x41 just as "41" does.
    int high = -1;
    for (const char digit : hex) {
        if (digit == ' ' || digit == '\t' || digit == '\n' || digit == '\r')
            continue;
        const int value = DigitValue(digit);
        if (value < 0)
            throw std::invalid_argument("not a hex digit in '" + std::string(hex) + "'");
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<typename Out::value_type>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("an odd number of hex digits in '" + std::string(hex) + "'");
    return bytes;
}

} // namespace

std::string HexToBytes(std::string_view hex) { return DecodeHex<std::string>(hex); }

std::vector<unsigned char> HexToByteVector(std::string_view hex) { return DecodeHex<std::vector<unsigned char>>(hex); }

std::string BytesToHex(std::span<const unsigned char> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string BytesToHex(std::string_view bytes)
{
    // The bytes must be unsigned before the shift: a negative char would index outside the digit
    // table.
    return BytesToHex(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

CryptoPP::ByteQueue QueueOf(std::string_view bytes)
{
    CryptoPP::ByteQueue queue;
    queue.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return queue;
}

std::string Drain(CryptoPP::BufferedTransformation& queue)
{
    // Get writes straight into the string, so it is sized first; an empty queue gives an empty
    // string.
    std::string bytes(static_cast<std::size_t>(queue.MaxRetrievable()), '\0');
    queue.Get(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
    return bytes;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string utf8;
    for (std::size_t at = 0; at < text.size();) {
        const codec::Utf16Char c = codec::ReadUtf16(text.data() + at, text.size() - at);
        codec::AppendUtf8(c.codePoint, utf8);
        // Steps by the UTF-16 units just consumed, so a surrogate pair isn't read twice.
        at += c.length;
    }
    return utf8;
}

} // namespace testsupport
