// Texts of unsigned 64-bit numbers in any radix, zero-filled on the left (byte counts, rates).
#pragma once

#include <cstdint>
#include <string>

class widestring;

// value in radix (2 to 36, lower-case letters above 9), at least width characters: zeros on the
// left. A width of 0 or less adds nothing.
std::string UInt64ToString(uint64_t value, uint32_t radix, int32_t width);
// The same characters as a wide text.
widestring UInt64ToWideString(uint64_t value, uint32_t radix, int32_t width);
