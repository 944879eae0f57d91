/*
 * Formats signed numbers through a string stream and widens the digits for the wide forms.
 */
#include "ssh2/tallowin/support/SignedNumberText.h"

#include <iomanip>
#include <sstream>

std::string NumberToString(LONG value, INT base, INT width)
{
    std::ostringstream out;
    out << (base == 16 ? std::hex : base == 8 ? std::oct : std::dec);
    // Width is a minimum: 255 in base 16 with width 4 gives "00ff", while longer numbers are not
    // cut.
    if (width > 0)
        out << std::setw(width) << std::setfill('0');
    out << value;
    return out.str();
}

std::u16string NumberToWideString(LONG value, INT base, INT width)
{
    const std::string digits = NumberToString(value, base, width);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string NumberToWideString(std::int8_t value, INT base, INT width)
{
    // The cast selects the LONG overload; without it the call would come back here. -1 in base 16
    // gives "ffffffff".
    return NumberToWideString(static_cast<LONG>(value), base, width);
}
