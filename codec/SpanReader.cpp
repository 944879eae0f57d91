/*
 * Reads fields from a byte span by moving one offset forward. Fixed-size reads, TakeBytes and Skip
 * go through Take, which checks the bounds and moves the offset only on success. A failed read
 * returns false, clears its output and leaves the offset alone, so the caller can try another
 * reading at the same place. Byte results are views into the span's buffer and stay valid only as
 * long as it does.
 */
#include "codec/SpanReader.h"

#include "codec/BigEndian.h"
#include "codec/LittleEndian.h"

#include <algorithm>

namespace codec {
namespace {

std::uint32_t LoadByte(const unsigned char* p) { return p[0]; }
// Widens the result, because the table below needs loaders of one function type.
std::uint32_t LoadBigEndian16Length(const unsigned char* p) { return LoadBigEndian16(p); }
std::uint32_t LoadLittleEndian16Length(const unsigned char* p) { return LoadLittleEndian16(p); }

struct LengthFieldForm {
    std::size_t size;
    std::uint32_t (*load)(const unsigned char*);
};

// By LengthField, in its order.
constexpr LengthFieldForm kLengthFields[] = {
    {1, LoadByte},
    {2, LoadBigEndian16Length},
    {4, LoadBigEndian32},
    {2, LoadLittleEndian16Length},
    {4, LoadLittleEndian32},
};

// Reads a fixed-size value through load, or clears it and takes nothing.
template <class Value, class Load>
bool TakeValue(const unsigned char* at, Value& value, Load load)
{
    value = at != nullptr ? load(at) : Value{};
    return at != nullptr;
}

} // namespace

const unsigned char* SpanReader::Take(std::size_t count)
{
    // Compared with what remains, since adding a huge count to the offset could wrap around.
    if (count > Remaining())
        return nullptr;
    const unsigned char* at = m_bytes.data() + m_offset;
    m_offset += count;
    return at;
}

bool SpanReader::TakeByte(std::uint8_t& value)
{
    return TakeValue(Take(1), value, [](const unsigned char* p) { return p[0]; });
}

bool SpanReader::TakeBigEndian16(std::uint16_t& value) { return TakeValue(Take(2), value, LoadBigEndian16); }
bool SpanReader::TakeBigEndian32(std::uint32_t& value) { return TakeValue(Take(4), value, LoadBigEndian32); }
bool SpanReader::TakeBigEndian64(std::uint64_t& value) { return TakeValue(Take(8), value, LoadBigEndian64); }
bool SpanReader::TakeLittleEndian16(std::uint16_t& value) { return TakeValue(Take(2), value, LoadLittleEndian16); }
bool SpanReader::TakeLittleEndian32(std::uint32_t& value) { return TakeValue(Take(4), value, LoadLittleEndian32); }

bool SpanReader::TakeBytes(std::size_t count, Bytes& bytes)
{
    const unsigned char* at = Take(count);
    bytes = at != nullptr ? Bytes(at, count) : Bytes();
    return at != nullptr;
}

bool SpanReader::Skip(std::size_t count) { return Take(count) != nullptr; }

// The stop byte is consumed but not returned: on "ab;c" with stop ';' the result is "ab" and the
// next read starts at "c".
bool SpanReader::TakeUntil(unsigned char stop, Bytes& bytes)
{
    const Bytes rest = Rest();
    const auto found = std::find(rest.begin(), rest.end(), stop);
    if (found == rest.end()) {
        bytes = Bytes();
        return false;
    }
    const auto count = static_cast<std::size_t>(found - rest.begin());
    bytes = rest.first(count);
    m_offset += count + 1;
    return true;
}

bool SpanReader::TakeLengthPrefixed(LengthField field, std::size_t maximum, Bytes& bytes)
{
    bytes = Bytes();
    const LengthFieldForm& form = kLengthFields[static_cast<std::size_t>(field)];
    if (form.size > Remaining())
        return false;
    // The length is only peeked at here; the offset moves once it has passed both limits, so a
    // refusal does not consume the field.
    const std::size_t length = form.load(m_bytes.data() + m_offset);
    // The subtraction cannot wrap, as the field was found to fit. With 6 bytes left and a 2-byte
    // field holding 5, 5 > 4 refuses.
    if (length > maximum || length > Remaining() - form.size)
        return false;
    m_offset += form.size;
    return TakeBytes(length, bytes);
}

SpanReader::Bytes SpanReader::TakeRest()
{
    const Bytes rest = Rest();
    m_offset = m_bytes.size();
    return rest;
}

} // namespace codec
