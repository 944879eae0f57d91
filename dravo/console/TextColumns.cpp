// Column counts of texts, by the console's cells or a column a character.
#include "dravo/console/TextColumns.h"

#include "dravo/console/ConsoleState.h"

#include <terminal_columns.h>

using namespace ConsoleInternals;

ColumnMeasure ScreenColumns()
{
    // Both conditions must hold for the cell measure; a missing output is settled before its type
    // is looked at.
    const ConsoleState& state = State();
    return state.output != nullptr && !IsRedirectedType(state.outputType) ? ConsoleColumns : OneColumn;
}

uint32_t ConsoleColumns(WCHAR character) { return static_cast<uint32_t>(platform::ConsoleCells(character)); }

uint32_t OneColumn(WCHAR) { return 1; }

uint32_t TextColumns(std::u16string_view text, ColumnMeasure measure)
{
    uint32_t columns = 0;
    for (const WCHAR character : text)
        columns += measure(character);
    return columns;
}

// Walks back from the end and stops at the first character that would exceed the limit. In three
// characters of widths 1, 2, 1 with a limit of 2, the last fits, the middle would make 3, so the
// start is 2 and one column stays unused.
size_t TailStart(std::u16string_view text, uint32_t columns, ColumnMeasure measure)
{
    size_t start = text.size();
    for (uint32_t used = 0; start > 0 && used + measure(text[start - 1]) <= columns; --start)
        used += measure(text[start - 1]);
    return start;
}

// Gives 0 when even the first character is too wide.
size_t HeadLength(std::u16string_view text, uint32_t columns, ColumnMeasure measure)
{
    size_t length = 0;
    for (uint32_t used = 0; length < text.size() && used + measure(text[length]) <= columns; ++length)
        used += measure(text[length]);
    return length;
}
