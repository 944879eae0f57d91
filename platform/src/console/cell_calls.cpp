// Cell runs and rectangles: fill, read and write characters and attributes (scrolling is in scroll_call.cpp).
#include "console/console_call.h"
#include "console/narrow_text.h"

#include <algorithm>

using namespace platform::console;

namespace {

// Applies `visit(cell, i)` to up to `length` cells from `start`, row after row; the count done.
template <class Visit>
BOOL OnRun(HANDLE handle, COORD start, DWORD length, LPDWORD done, bool changes, Visit&& visit)
{
    return OnBuffer(handle, [&](Console& console, ScreenBuffer& buffer) {
        // A start outside the buffer fails as a whole, and done is left as it was.
        if (!buffer.Contains(start))
            return InvalidParameter();
        // A run that would pass the buffer's end is shortened, not refused; done tells the caller
        // how much was handled.
        const DWORD count = std::min(length, buffer.CellsFrom(start));
        COORD at = start;
        // i advances in the inner loop; the outer step only moves to column 0 of the next row.
        for (DWORD i = 0; i < count; at = {0, SHORT(at.Y + 1)}) {
            CHAR_INFO* row = &buffer.At(at.X, at.Y);
            // In an 80-column buffer, 10 cells from column 75 take min(10, 5) = 5 here and the
            // other 5 on the next row.
            const DWORD span = std::min<DWORD>(count - i, DWORD(buffer.Size().X - at.X));
            for (DWORD k = 0; k < span; ++k, ++i)
                visit(row[k], i);
        }
        if (done != nullptr)
            *done = count;
        // Reads pass false, so they do not report a change.
        if (changes)
            Touched(console, buffer);
        return TRUE;
    });
}

// The part of a caller's rectangle that lies in both the buffer and the caller's array.
struct RectCopy {
    SMALL_RECT region; // in the screen buffer, clipped
    COORD arrayOrigin; // the array cell of region's top-left
};

bool ClipRect(const ScreenBuffer& buffer, COORD arraySize, COORD arrayCoord, SMALL_RECT& region, RectCopy& copy)
{
    // The array cell must exist before the extents below are computed from it: they rely on
    // arraySize minus arrayCoord being at least 1.
    if (arrayCoord.X < 0 || arrayCoord.Y < 0 || arrayCoord.X >= arraySize.X || arrayCoord.Y >= arraySize.Y)
        return false;
    // Worked out in int, since sums such as region.Left + arraySize.X can exceed SHORT.
    const int left = std::max<int>(region.Left, 0), top = std::max<int>(region.Top, 0);
    // The nearest of three limits wins: requested edge, buffer edge and last array column. With
    // Left 5, Right 100, an 80-column buffer and a 10-column array used from column 2, that is
    // min(100, 79, 12) = 12.
    const int right = std::min<int>({region.Right, buffer.Size().X - 1, region.Left + arraySize.X - arrayCoord.X - 1});
    const int bottom = std::min<int>({region.Bottom, buffer.Size().Y - 1, region.Top + arraySize.Y - arrayCoord.Y - 1});
    // Cells cut off at the left or top are skipped in the array too: Left -3 with arrayCoord.X 0
    // starts at array column 3.
    copy.arrayOrigin = {SHORT(arrayCoord.X + left - region.Left), SHORT(arrayCoord.Y + top - region.Top)};
    // region is the caller's own rectangle, so this is how the caller learns which part was really
    // copied.
    region = {SHORT(left), SHORT(top), SHORT(right), SHORT(bottom)};
    copy.region = region;
    // Edges are inclusive, so equal ones still mean one cell.
    return left <= right && top <= bottom;
}

// Applies `copyRow(cells, index, width)` to each row of the clipped region: its first cell in the
// buffer and the array index of that cell.
template <class Copy>
BOOL OnRect(HANDLE handle, COORD arraySize, COORD arrayCoord, PSMALL_RECT region, bool changes, Copy&& copyRow)
{
    if (region == nullptr || arraySize.X <= 0 || arraySize.Y <= 0)
        return InvalidParameter();
    return OnBuffer(handle, [&](Console& console, ScreenBuffer& buffer) {
        RectCopy copy{};
        if (!ClipRect(buffer, arraySize, arrayCoord, *region, copy))
            return TRUE; // nothing in common: the region comes back empty
        // At least 1, because ClipRect has returned true.
        const int width = copy.region.Right - copy.region.Left + 1;
        for (SHORT y = copy.region.Top; y <= copy.region.Bottom; ++y) {
            // The array is stored row by row: with 10 columns and origin (3, 1), the region's
            // second row starts at (1 + 1) * 10 + 3 = 23.
            const std::size_t index = std::size_t(copy.arrayOrigin.Y + y - copy.region.Top) * std::size_t(arraySize.X)
                                    + std::size_t(copy.arrayOrigin.X);
            copyRow(&buffer.At(copy.region.Left, y), index, width);
        }
        if (changes)
            Touched(console, buffer);
        return TRUE;
    });
}

} // namespace

BOOL WINAPI FillConsoleOutputCharacterW(HANDLE hConsoleOutput, WCHAR cCharacter, DWORD nLength, COORD dwWriteCoord,
                                        LPDWORD lpNumberOfCharsWritten)
{
    // Replaces the character alone; the cell's attributes stay.
    return OnRun(hConsoleOutput, dwWriteCoord, nLength, lpNumberOfCharsWritten, true,
                 [&](CHAR_INFO& cell, DWORD) { cell.Char.UnicodeChar = cCharacter; });
}

BOOL WINAPI FillConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR cCharacter, DWORD nLength, COORD dwWriteCoord,
                                        LPDWORD lpNumberOfCharsWritten)
{
    // Converted once, after which the wide call does the checks and the fill.
    return FillConsoleOutputCharacterW(hConsoleOutput, ByteToUnit(cCharacter), nLength, dwWriteCoord,
                                       lpNumberOfCharsWritten);
}

BOOL WINAPI FillConsoleOutputAttribute(HANDLE hConsoleOutput, WORD wAttribute, DWORD nLength, COORD dwWriteCoord,
                                       LPDWORD lpNumberOfAttrsWritten)
{
    return OnRun(hConsoleOutput, dwWriteCoord, nLength, lpNumberOfAttrsWritten, true,
                 [&](CHAR_INFO& cell, DWORD) { cell.Attributes = wAttribute; });
}

BOOL WINAPI WriteConsoleOutputCharacterW(HANDLE hConsoleOutput, LPCWSTR lpCharacter, DWORD nLength,
                                         COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten)
{
    // Null is accepted for an empty run, because the lambda that reads the array is then not
    // called.
    if (lpCharacter == nullptr && nLength > 0)
        return InvalidParameter();
    return OnRun(hConsoleOutput, dwWriteCoord, nLength, lpNumberOfCharsWritten, true,
                 [&](CHAR_INFO& cell, DWORD i) { cell.Char.UnicodeChar = lpCharacter[i]; });
}

BOOL WINAPI WriteConsoleOutputCharacterA(HANDLE hConsoleOutput, LPCSTR lpCharacter, DWORD nLength,
                                         COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten)
{
    if (lpCharacter == nullptr && nLength > 0)
        return InvalidParameter();
    // The bytes are converted first, so run length and reported count are in UTF-16 units, which
    // can differ from nLength in a multi-byte code page.
    const std::u16string wide = NarrowToWide(std::string_view(lpCharacter, nLength));
    return WriteConsoleOutputCharacterW(hConsoleOutput, wide.data(), DWORD(wide.size()), dwWriteCoord,
                                        lpNumberOfCharsWritten);
}

BOOL WINAPI WriteConsoleOutputAttribute(HANDLE hConsoleOutput, const WORD* lpAttribute, DWORD nLength,
                                        COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten)
{
    if (lpAttribute == nullptr && nLength > 0)
        return InvalidParameter();
    return OnRun(hConsoleOutput, dwWriteCoord, nLength, lpNumberOfAttrsWritten, true,
                 [&](CHAR_INFO& cell, DWORD i) { cell.Attributes = lpAttribute[i]; });
}

BOOL WINAPI ReadConsoleOutputCharacterW(HANDLE hConsoleOutput, LPWSTR lpCharacter, DWORD nLength, COORD dwReadCoord,
                                        LPDWORD lpNumberOfCharsRead)
{
    if (lpCharacter == nullptr && nLength > 0)
        return InvalidParameter();
    // No terminator is added; the caller's array is filled up to the reported count.
    return OnRun(hConsoleOutput, dwReadCoord, nLength, lpNumberOfCharsRead, false,
                 [&](CHAR_INFO& cell, DWORD i) { lpCharacter[i] = cell.Char.UnicodeChar; });
}

BOOL WINAPI ReadConsoleOutputCharacterA(HANDLE hConsoleOutput, LPSTR lpCharacter, DWORD nLength, COORD dwReadCoord,
                                        LPDWORD lpNumberOfCharsRead)
{
    if (lpCharacter == nullptr && nLength > 0)
        return InvalidParameter();
    // Fetched once before the run, so that all its cells are converted with the same code page.
    const UINT codePage = GetConsoleOutputCP();
    // Each cell yields exactly one byte, so index i stays below nLength.
    return OnRun(hConsoleOutput, dwReadCoord, nLength, lpNumberOfCharsRead, false,
                 [&](CHAR_INFO& cell, DWORD i) { lpCharacter[i] = UnitToByte(cell.Char.UnicodeChar, codePage); });
}

BOOL WINAPI ReadConsoleOutputAttribute(HANDLE hConsoleOutput, LPWORD lpAttribute, DWORD nLength, COORD dwReadCoord,
                                       LPDWORD lpNumberOfAttrsRead)
{
    if (lpAttribute == nullptr && nLength > 0)
        return InvalidParameter();
    return OnRun(hConsoleOutput, dwReadCoord, nLength, lpNumberOfAttrsRead, false,
                 [&](CHAR_INFO& cell, DWORD i) { lpAttribute[i] = cell.Attributes; });
}

BOOL WINAPI WriteConsoleOutputW(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                                COORD dwBufferCoord, PSMALL_RECT lpWriteRegion)
{
    if (lpBuffer == nullptr)
        return InvalidParameter();
    // Cells are copied whole, character and attributes together, one clipped row at a time.
    return OnRect(hConsoleOutput, dwBufferSize, dwBufferCoord, lpWriteRegion, true,
                  [&](CHAR_INFO* cells, std::size_t i, int width) { std::copy_n(lpBuffer + i, width, cells); });
}

BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                                COORD dwBufferCoord, PSMALL_RECT lpWriteRegion)
{
    if (lpBuffer == nullptr)
        return InvalidParameter();
    return OnRect(hConsoleOutput, dwBufferSize, dwBufferCoord, lpWriteRegion, true, [&](CHAR_INFO* cells, std::size_t i, int width) {
        for (int k = 0; k < width; ++k) {
            // Char is a union, so the byte has to be widened before it is stored, and the
            // attributes are copied on their own.
            cells[k].Char.UnicodeChar = ByteToUnit(lpBuffer[i + k].Char.AsciiChar);
            cells[k].Attributes = lpBuffer[i + k].Attributes;
        }
    });
}

BOOL WINAPI ReadConsoleOutputW(HANDLE hConsoleOutput, PCHAR_INFO lpBuffer, COORD dwBufferSize, COORD dwBufferCoord,
                               PSMALL_RECT lpReadRegion)
{
    if (lpBuffer == nullptr)
        return InvalidParameter();
    // The copy runs from buffer to array here; array cells outside the clipped part keep their
    // contents.
    return OnRect(hConsoleOutput, dwBufferSize, dwBufferCoord, lpReadRegion, false,
                  [&](CHAR_INFO* cells, std::size_t i, int width) { std::copy_n(cells, width, lpBuffer + i); });
}
