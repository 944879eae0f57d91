// Trimming and number formatting.
#include "foundation/TextHelpers.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// Trims UTF-16 text and formats numbers. The trims search for the first or last character outside
// this set and copy from or up to it, so text made up only of these characters becomes empty.
// Numbers are formatted as narrow text first and widened afterwards.
constexpr char16_t TrimmedCharacters[] = u"\t\n\r ";

std::ios_base& (*BaseManipulator(INT base))(std::ios_base&)
{
    return base == 16 ? std::hex : base == 8 ? std::oct : std::dec;
}

} // namespace

std::u16string TrimLeft(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(TrimmedCharacters);
    return first == std::u16string::npos ? std::u16string() : text.substr(first);
}

std::u16string TrimRight(const std::u16string& text)
{
    const size_t last = text.find_last_not_of(TrimmedCharacters);
    return last == std::u16string::npos ? std::u16string() : text.substr(0, last + 1);
}

std::u16string TrimWhitespace(const std::u16string& text) { return TrimLeft(TrimRight(text)); }

widestring TrimWhitespace(const widestring& text)
{
    widestring result;
    // The cast selects the std::u16string overload; without it this function would call itself
    // forever.
    result.assign(TrimWhitespace(static_cast<const std::u16string&>(text)));
    return result;
}

std::string NumberToString(DWORD value, INT base, INT width)
{
    std::ostringstream out;
    // Keeps digit grouping of the global locale out of the result.
    out.imbue(std::locale::classic());
    out << BaseManipulator(base);
    if (width > 0)
        out << std::setw(width) << std::setfill('0');
    // 255 in base 16 with width 4 gives "00ff".
    out << value;
    return out.str();
}

// The digits are ASCII, so the narrow form widens unit by unit.
std::u16string NumberToWideString(DWORD value, INT base, INT width)
{
    const std::string digits = NumberToString(value, base, width);
    return std::u16string(digits.begin(), digits.end());
}
