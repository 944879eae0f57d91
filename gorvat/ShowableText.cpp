// Control characters replaced by blanks.
#include "gorvat/ShowableText.h"

#include "foundation/TextConversion.h"

namespace xol {
namespace {

// Blanks control characters one for one in a copy of the text.
bool IsControl(WCHAR unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

} // namespace

widestring WithoutControlCharacters(const widestring& text)
{
    widestring shown(text);
    for (WCHAR& unit : shown)
        if (IsControl(unit))
            unit = u' ';
    return shown;
}

cpstring WithoutControlCharacters(const cpstring& text)
{
    // The test runs on wide units, because a byte such as 0x81 can be half of a character in code
    // page 932.
    return ToCodePageString(WithoutControlCharacters(ToWideString(text)), text.CodePage());
}

} // namespace xol
