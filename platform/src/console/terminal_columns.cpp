// Character widths from the C library, asked under a UTF-8 character type of their own.
#include <terminal_columns.h>

#include <cwchar>
#include <initializer_list>
#include <locale.h>

namespace platform {
namespace {

// Measures how many cells a character takes by asking wcwidth under a UTF-8 locale that is made
// once and kept. The switch affects only the calling thread and is undone right after the call.
locale_t Utf8CharacterType()
{
    static const locale_t made = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t(0)))
                return locale;
        return locale_t(0);
    }();
    return made;
}

bool IsControl(char32_t character) { return character < 0x20 || (character >= 0x7F && character <= 0x9F); }

} // namespace

int TerminalColumns(char32_t character)
{
    const locale_t utf8 = Utf8CharacterType();
    if (utf8 == locale_t(0) || IsControl(character))
        return 1;
    const locale_t previous = uselocale(utf8);
    const int columns = wcwidth(wchar_t(character));
    uselocale(previous);
    return columns < 0 ? 1 : columns;
}

// A combining mark that wcwidth gives 0 columns still takes one cell here.
int ConsoleCells(char16_t unit) { return TerminalColumns(unit) == 2 ? 2 : 1; }

} // namespace platform
