// utf8string: validity and character structure of UTF-8 text.
#include "foundation/TextClasses.h"

#include "codec/Utf8.h"

#include <stdexcept>
#include <string_view>

namespace {

unsigned TrailUnitsOf(char unit) { return codec::Utf8AnnouncedTrails(static_cast<unsigned char>(unit)); }

bool IsTrailByte(char unit) { return codec::IsUtf8Continuation(static_cast<unsigned char>(unit)); }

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
