// Narrow console text through the layer's code-page conversions.
#include "console/narrow_text.h"

namespace platform::console {

// Converts console text between bytes and UTF-16 units. The first call here only measures, the
// second fills a string of that size; a failed measurement gives an empty string, which ByteToUnit
// turns into '?'.
std::u16string NarrowToWide(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const UINT codePage = GetConsoleOutputCP();
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string wide(std::size_t(length > 0 ? length : 0), u'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), length);
    return wide;
}

char16_t ByteToUnit(char byte)
{
    const std::u16string wide = NarrowToWide(std::string_view(&byte, 1));
    return wide.size() == 1 && wide[0] != u'\uFFFD' ? wide[0] : u'?';
}

char UnitToByte(char16_t unit, UINT codePage)
{
    char bytes[8];
    const int length = WideCharToMultiByte(codePage, 0, &unit, 1, bytes, int(sizeof bytes), nullptr, nullptr);
    // Length 0, the failure result, also gives '?', so an unset bytes[0] is not read.
    return length == 1 ? bytes[0] : '?';
}

} // namespace platform::console
