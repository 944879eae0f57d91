// utf8string: validity and character structure of UTF-8 text.
#include "foundation/TextClasses.h"

#include "codec/Utf8.h"

#include <stdexcept>
#include <string_view>

namespace {

unsigned LeadingOnes(unsigned char byte)
{
    unsigned n = 0;
    for (unsigned mask = 0x80; mask != 0 && (byte & mask) != 0; mask >>= 1)
        ++n;
    return n;
}

unsigned TrailUnitsOf(char unit)
{
    const auto byte = static_cast<unsigned char>(unit);
    return (byte & 0xC0) == 0xC0 ? LeadingOnes(byte) - 1 : 0;
}

bool IsTrailByte(char unit) { return (static_cast<unsigned char>(unit) & 0xC0) == 0x80; }

// The unit at index i; an index at or past the end raises std::out_of_range "invalid string position".
char UnitAt(const utf8string& text, size_t i)
{
    if (i >= text.size())
        throw std::out_of_range("invalid string position");
    return text[i];
}

} // namespace

bool utf8string::IsValid() const { return empty() || CharCount() != 0; }

unsigned utf8string::TrailUnits(const char* p) const { return TrailUnitsOf(*p); }

unsigned utf8string::TrailUnits(size_type i) const { return TrailUnitsOf(UnitAt(*this, i)); }

bool utf8string::IsTrailUnit(const char* p) const { return IsTrailByte(*p); }

bool utf8string::IsTrailUnit(size_type i) const { return IsTrailByte(UnitAt(*this, i)); }

unsigned utf8string::CharCount() const
{
    const size_t start = HasBom() ? BomLength() : 0;
    unsigned count = 0;
    const std::string_view text(data() + start, size() - start);
    return codec::DecodeUtf8(text, codec::MalformedUtf8::Refuse, [&count](char32_t) { ++count; }) ? count : 0;
}
