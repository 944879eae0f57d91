// PrintMessage with its fall-back to the standard output stream, and the layout helpers.
#include "dravo/console/MessagePrinting.h"

#include "dravo/console/Console.h"
#include "foundation/CriticalSection.h"
#include "foundation/TextConversion.h"

#include <atomic>
#include <cstdio>

namespace {

// Prints messages through a console object or, once that has thrown, through standard output for
// the rest of the process, since this flag is never reset. Beside that stand helpers that shorten
// text to a number of screen columns, place the cursor and read numbers.
std::atomic<bool> g_streamMode{false};

void PrintToStream(const widestring& text, int32_t level)
{
    static CriticalSection* lock = new CriticalSection; // never destroyed: messages may come at exit
    CriticalSection::Guard guard(*lock);
    cpstring line(GetACP());
    if (level == MessageWarning)
        line.append("Warning: ");
    else if (level == MessageError)
        line.append("ERROR: ");
    line.append(ToCodePageString(text, GetACP()));
    line.push_back('\n');
    // The line goes out in one call under the lock, so messages from several threads do not mix
    // here.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Stops at the first character that is no digit of the base; null or no digits give 0, and a value
// too large wraps at 32 bits.
uint32_t ParseDigits(const char* text, uint32_t base)
{
    uint32_t value = 0;
    for (; text != nullptr && *text >= '0' && static_cast<uint32_t>(*text - '0') < base; ++text)
        value = value * base + static_cast<uint32_t>(*text - '0');
    return value;
}

} // namespace

void PrintMessage(const widestring& text, int32_t level)
{
    if (!g_streamMode) {
        try {
            // Constructed inside the try, so a failing constructor also leads to the stream, where
            // this same message is then printed.
            static Console messageConsole;
            messageConsole.WriteMessage(text, level);
            return;
        } catch (...) {
            g_streamMode = true;
        }
    }
    PrintToStream(text, level);
}

widestring FormatColumns(const widestring& text, int32_t width, const widestring& marker)
{
    return FitColumns(text, width, marker, ScreenColumns());
}

// Keeps the end of a text that is too wide: "abcdefgh" in 5 columns with the marker ".." becomes
// "..fgh".
widestring FitColumns(const widestring& text, int32_t width, const widestring& marker, ColumnMeasure measure)
{
    if (width <= 0)
        return widestring();
    const uint32_t w = static_cast<uint32_t>(width);
    const std::u16string_view units(text);
    // A leading byte order mark takes no part in the width, and a text that fits is returned with
    // it.
    if (TextColumns(units.substr(text.HasBom() ? text.BomLength() : 0), measure) <= w)
        return text;
    if (marker.empty())
        return widestring(text, TailStart(units, w, measure));
    const uint32_t m = TextColumns(marker, measure);
    // Also keeps the unsigned w - m below from wrapping round when the marker is wider than the
    // space.
    if (w <= m)
        return widestring(marker, TailStart(marker, w, measure));
    widestring result(marker);
    result.append(text, TailStart(units, w - m, measure));
    return result;
}

void MoveCursorBack(uint32_t n)
{
    Console console;
    const CONSOLE_SCREEN_BUFFER_INFO info = console.GetScreenBufferInfo();
    COORD cursor = info.dwCursorPosition;
    // Counts from the right edge, not from the cursor: n = 5 at width 80 gives column 75 of the
    // same row.
    cursor.X = static_cast<SHORT>(static_cast<uint16_t>(info.dwSize.X) - static_cast<uint16_t>(n));
    console.SetCursorPosition(cursor);
}

// "644" gives (6 * 8 + 4) * 8 + 4 = 420.
uint32_t ParseOctal(const char* text) { return ParseDigits(text, 8); }
uint32_t ParseDecimal(const char* text) { return ParseDigits(text, 10); }
