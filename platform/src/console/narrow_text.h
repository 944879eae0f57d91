// Narrow console text in the console's code pages.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::console {

// Bytes in the console output code page to UTF-16.
std::u16string NarrowToWide(std::string_view bytes);
// One byte in the console output code page to one unit ('?' when it is not one unit alone).
char16_t ByteToUnit(char byte);
// One unit to one byte of the code page ('?' when it takes more than one byte or none).
char UnitToByte(char16_t unit, UINT codePage);

} // namespace platform::console
