// UInt64ToString: digits written from the right into a fixed buffer.
#include "foundation/UInt64ToString.h"

#include "foundation/AssertionFailed.h"
#include "foundation/TextClasses.h"

namespace {

// Turns an unsigned 64-bit number into text: digits in the chosen radix, then zeros in front up to
// the width; the wide form widens the narrow result unit by unit.
constexpr uint32_t kMinRadix = 2;
constexpr uint32_t kMaxRadix = 36;
constexpr size_t kMaxDigits = 64; // 2^64 - 1 in radix 2

} // namespace

std::string UInt64ToString(uint64_t value, uint32_t radix, int32_t width)
{
    ASSERT(radix >= kMinRadix && radix <= kMaxRadix);
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char digits[kMaxDigits];
    size_t first = kMaxDigits;
    // The test follows the body, so 0 still yields one digit. 255 in radix 16 stores f twice and
    // leaves first at 62.
    do {
        digits[--first] = kDigits[value % radix];
        value /= radix;
    } while (value != 0);
    const size_t count = kMaxDigits - first;
    // The sign is tested before the cast, which would turn a negative width into a huge count.
    const size_t zeros = width > 0 && static_cast<size_t>(width) > count ? static_cast<size_t>(width) - count : 0;
    return std::string(zeros, '0') + std::string(digits + first, count);
}

widestring UInt64ToWideString(uint64_t value, uint32_t radix, int32_t width)
{
    const std::string narrow = UInt64ToString(value, radix, width);
    widestring wide;
    wide.assign(narrow.begin(), narrow.end());
    return wide;
}
