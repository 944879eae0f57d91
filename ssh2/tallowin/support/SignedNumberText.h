// Number texts of signed values, formatted as the unsigned forms are (base 16, 8, else 10; zero
// padding to width); 8-bit values are widened with their sign.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

std::string NumberToString(LONG value, INT base, INT width);
std::u16string NumberToWideString(LONG value, INT base, INT width);
std::u16string NumberToWideString(std::int8_t value, INT base, INT width);
