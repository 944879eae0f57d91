// TerminalEmulator: text runs into the console (UTF-8 decoding, the line-drawing set, insert mode,
// wrapping, protection marks), moving and repainting cells. Consecutive characters of one line are
// written with one call, characters and attributes together. A character takes the columns a
// terminal gives it, as the peer counts them: a wide one two cells, marked as its leading and
// trailing half, a zero-width one none (a cell holds one character, so it is not shown).
#include "wembic/TerminalEmulator.h"

#include "wembic/QlrException.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <terminal_columns.h>

#include <algorithm>
#include <cstring>

namespace qlr {
namespace {

// Turns received bytes into console cells and keeps the screen consistent while cells are
// overwritten, moved or recoloured. outputRaw drives it: it decodes characters, gathers
// neighbouring cells in m_run and writes them at a row end, before a wrap or at the end of the
// text, while insert mode goes through InsertCells one character at a time. m_wideWritten records
// that a wide character has been written; until then the costly searches for cut halves are
// skipped. Cell helpers take buffer coordinates, which toConsole derives from terminal columns and
// rows.
constexpr DWORD kCellsPerCall = 16000;
constexpr WCHAR kReplacement = codec::kUtf16Replacement;
constexpr WORD kHalfMarks = COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE;

bool IsPair(const CHAR_INFO& leading, const CHAR_INFO& trailing)
{
    // Both marks and the same character are required, since the console stores a wide character in
    // both of its cells. Comparing the characters keeps halves of two different characters from
    // passing as a pair.
    return (leading.Attributes & kHalfMarks) == COMMON_LVB_LEADING_BYTE &&
           (trailing.Attributes & kHalfMarks) == COMMON_LVB_TRAILING_BYTE &&
           leading.Char.UnicodeChar == trailing.Char.UnicodeChar;
}

// The glyph a line-drawing map entry stands for.
WCHAR LineDrawingGlyph(BYTE entry)
{
    // The argument is the second byte of a map pair, not the byte the peer sent. An entry that is
    // not listed gives 0.
    switch (entry) {
    case '+': return 0x001A;
    case ',': return 0x001B;
    case '-': return 0x0018;
    case '.': return 0x0019;
    case '0': return 0x2588;
    case '`': return 0x0004;
    case 'a': case 'h': return 0x2592;
    case 'f': return 0x00B0;
    case 'g': return 0x2213;
    case 'i': return 0x319D;
    case 'j': return 0x2518;
    case 'k': return 0x2510;
    case 'l': return 0x250C;
    case 'm': return 0x2514;
    case 'n': return 0x253C;
    case 'o': return 0x007E;
    case 'p': case 'q': case 'r': return 0x2500;
    case 's': return 0x005F;
    case 't': return 0x251C;
    case 'u': return 0x2524;
    case 'v': return 0x2534;
    case 'w': return 0x252C;
    case 'x': return 0x2502;
    case 'y': return 0x2264;
    case 'z': return 0x2265;
    case '{': return 0x03C0;
    case '|': return 0x2260;
    case '}': return 0x20A4;
    case '~': return 0x0007;
    default: return 0;
    }
}

} // namespace

char32_t TerminalEmulator::decode(const BYTE*& position, const BYTE* end, bool& incomplete)
{
    // The caller must pass at least one byte, since the lead is read before any check against the
    // end.
    const BYTE lead = *position;
    if (m_lineDrawing) {
        const std::string_view map = block::LineDrawingMap(m_block);
        // The map is a list of byte pairs, the received byte followed by its entry. The pair q,x
        // would show a received q as a vertical line, U+2502. An odd last byte is ignored, and a
        // byte that is not in the map is decoded as UTF-8 below.
        for (size_t i = 0; i + 1 < map.size(); i += 2) {
            if (BYTE(map[i]) == lead) {
                ++position;
                return LineDrawingGlyph(BYTE(map[i + 1]));
            }
        }
    }
    // Characters below U+10000 at once; the decoder tells what else the bytes start.
    char32_t character = 0;
    if (const size_t length = codec::DecodeBmpUtf8Char(position, size_t(end - position), character)) {
        position += length;
        return character;
    }
    // The lead is tested alone: a byte such as 0xFF can start no sequence, whatever follows. It is
    // shown as the character of the same value and one byte is consumed, so decoding resumes with
    // the next.
    if (codec::DecodeUtf8Char(&lead, 1).status == codec::Utf8Status::Malformed) {
        ShowErrorInTitle("Error in function decode1: invalid UTF sequence");
        ++position;
        return lead;
    }
    const codec::Utf8Char decoded = codec::DecodeUtf8Char(position, size_t(end - position));
    // The position stays on the lead byte, so the whole sequence can be decoded again once the
    // rest has arrived. The returned 0 is not a character, and callers must look at the flag
    // first.
    if (decoded.status == codec::Utf8Status::Incomplete) {
        incomplete = true;
        return 0;
    }
    // The lead was plausible but its followers are not. Only the lead is consumed: for E2 28 the
    // result is U+00E2, and the 28 is then read as an ordinary parenthesis.
    if (decoded.status == codec::Utf8Status::Malformed) {
        ShowErrorInTitle("Error in function decode2: invalid UTF sequence");
        ++position;
        return lead;
    }
    position += decoded.length;
    return decoded.codePoint;
}

void TerminalEmulator::putCharacter(WCHAR character)
{
    // Writes one cell with the current attribute and leaves the cursor column alone; advancing it
    // is up to the caller.
    const COORD at = toConsole(m_column, m_row);
    DWORD done = 0;
    if (!FillConsoleOutputCharacterW(m_output, character, 1, at, &done))
        throw TEmException(6, "putCharacter0", int(GetLastError()));
    if (!FillConsoleOutputAttribute(m_output, m_current, 1, at, &done))
        throw TEmException(6, "putCharacter2", int(GetLastError()));
}

int TerminalEmulator::outputRaw(const BYTE*& start, const BYTE* stop, const BYTE* end)
{
    // Characters start only before stop, but a sequence may take its remaining bytes up to end.
    // start advances past each character handled, so after kIncomplete it points at the unfinished
    // sequence.
    const int columns = Columns();
    m_run.clear();
    SHORT runColumn = 0;
    // The run of cells on the cursor row, characters and attributes in one write.
    auto flush = [&] {
        if (m_run.empty())
            return;
        const COORD at = toConsole(runColumn, m_row);
        // This looks at the old cells next to the run, so it must come before the write that
        // replaces them.
        ClearCutHalves(at, DWORD(m_run.size()), "putCharacter0");
        // The region is inclusive: three cells at X 5 cover 5 to 7.
        SMALL_RECT region{at.X, at.Y, SHORT(at.X + m_run.size() - 1), at.Y};
        if (!WriteConsoleOutputW(m_output, m_run.data(), {SHORT(m_run.size()), 1}, {0, 0}, &region))
            throw TEmException(6, "putCharacter0", int(GetLastError()));
        // Uses terminal coordinates, unlike the write above. Runs must be flushed before the
        // cursor changes rows, because both take the row from m_row at this moment.
        m_protection.SetRange(runColumn, m_row, long(m_run.size()), m_protected);
        m_run.clear();
    };
    const auto startRun = [&] {
        // The start column is fixed by the first cell only; m_column moves on as the run grows.
        if (m_run.empty())
            runColumn = m_column;
    };
    while (start < stop) {
        if (*start < 0x80 && !m_lineDrawing && !m_insert) { // ASCII up to the row's end: a cell each
            startRun();
            // The batch ends at the row's end or at stop. At column 78 of 80 with five bytes left,
            // two are taken, the column becomes 80 and the wrap below handles the rest. The
            // minimum of 1 guarantees progress.
            const BYTE* const limit = start + std::min<ptrdiff_t>(std::max(columns - m_column, 1), stop - start);
            const BYTE* const first = start;
            CHAR_INFO cell{};
            cell.Attributes = m_current;
            for (; start < limit && *start < 0x80; ++start) {
                cell.Char.UnicodeChar = *start;
                m_run.push_back(cell);
            }
            m_column = SHORT(m_column + (start - first));
        } else {
            const BYTE* next = start;
            char32_t character = 0;
            if (*next < 0x80 && !m_lineDrawing) {
                character = *next++;
            } else {
                bool incomplete = false;
                character = decode(next, end, incomplete);
                // What was decoded so far is shown at once; only the unfinished bytes wait for the
                // next call.
                if (incomplete) {
                    flush();
                    PlaceCursor("outputRaw");
                    return TerminalInputSink::kIncomplete;
                }
            }
            const int width = platform::TerminalColumns(character);
            if (width == 0) { // no column of its own: nothing to show it in
                start = next;
                continue;
            }
            // A one-column terminal could never hold both halves, so a wide character is given a
            // single cell there.
            const int cells = width == 2 && columns > 1 ? 2 : 1;
            // In an 80-column row this applies at column 79. The pending run is written first,
            // because the wrap changes the position that flush depends on. Returning to the line
            // start takes precedence over moving to a new line.
            if (cells == 2 && m_column + 1 >= columns) { // only the last column left: wraps first
                flush();
                if (Flag(block::WrapToLineStart)) {
                    carriage_return({});
                } else if (Flag(block::AutoWrap)) {
                    newline({});
                } else {
                    start = next; // no room, and no wrapping: dropped
                    continue;
                }
            }
            start = next;
            // The width was taken from the full code point, so a wide character that becomes the
            // replacement still fills two cells and the columns agree with the peer.
            const WCHAR unit = character > 0xFFFF ? kReplacement : WCHAR(character); // a cell holds one UTF-16 unit
            if (m_insert) {
                flush();
                InsertCells(unit, cells);
            } else {
                startRun();
                CHAR_INFO cell{};
                cell.Char.UnicodeChar = unit;
                for (int half = 0; half < cells; ++half) {
                    // Both halves carry the same character and differ only in their marks, which
                    // is the form IsPair recognises.
                    cell.Attributes = WORD(m_current | (cells == 1 ? 0 : half == 0 ? COMMON_LVB_LEADING_BYTE : COMMON_LVB_TRAILING_BYTE));
                    m_run.push_back(cell);
                }
                m_wideWritten = m_wideWritten || cells == 2;
            }
            m_column = SHORT(m_column + cells);
        }
        if (m_column < columns)
            continue;
        flush();
        // The wrap waits until more text follows, so filling the last cell alone does not start a
        // new row or scroll.
        const bool more = start < stop;
        if (Flag(block::WrapToLineStart) && more) {
            carriage_return({});
        } else if (Flag(block::AutoWrap) && more) {
            newline({});
        } else {
            // Column 80 of 80 is no cell, so the cursor rests on the last one. Without wrapping,
            // each further narrow character overwrites that cell.
            m_column = SHORT(columns - 1);
        }
    }
    flush();
    PlaceCursor("outputRaw");
    return 0;
}

// Insert mode: the cells from the cursor move right to make room (unless the cursor is in the last
// column), then the character's cells are written.
void TerminalEmulator::InsertCells(WCHAR unit, int cells)
{
    const int columns = Columns();
    CHAR_INFO halves[2]{};
    // If the cursor stands on a trailing half, inserting there would tear the pair apart, so both
    // cells become blanks that keep their colours. At the buffer's left edge the column is -1,
    // which IsPairAt rejects.
    const COORD before = toConsole(m_column - 1, m_row);
    if (m_wideWritten && IsPairAt(before, halves, "putCharacter0")) { // the cursor splits a wide character
        BlankHalf(before, halves[0], "putCharacter0");
        BlankHalf({SHORT(before.X + 1), before.Y}, halves[1], "putCharacter0");
    }
    if (m_column < columns - cells) {
        // Cells pushed past the right edge are lost. At column 10 of 80, one new cell moves 69
        // cells from 10..78 to 11..79; a wide character moves 68 to 12..79. The protection marks
        // move by the same amounts to stay with their cells.
        const DWORD moved = DWORD(columns - cells - m_column);
        MoveConsoleOutput(moved, toConsole(m_column, m_row), toConsole(m_column + cells, m_row));
        m_protection.MoveInRow(m_row, m_column, m_column + cells, int(moved));
    }
    if (cells == 1) {
        putCharacter(unit);
    } else {
        // The pair is written in one call, since character and mark must be set together for both
        // halves.
        const CHAR_INFO pair[2] = {{{unit}, WORD(m_current | COMMON_LVB_LEADING_BYTE)},
                                   {{unit}, WORD(m_current | COMMON_LVB_TRAILING_BYTE)}};
        const COORD at = toConsole(m_column, m_row);
        SMALL_RECT region{at.X, at.Y, SHORT(at.X + 1), at.Y};
        if (!WriteConsoleOutputW(m_output, pair, {2, 1}, {0, 0}, &region))
            throw TEmException(6, "putCharacter0", int(GetLastError()));
        m_wideWritten = true;
    }
    m_protection.SetRange(m_column, m_row, cells, m_protected);
}

bool TerminalEmulator::IsPairAt(COORD leading, CHAR_INFO (&cells)[2], const char* label)
{
    // Positions without a right neighbour or left of the buffer are simply no pair, so callers can
    // pass the cell before a row's start or its last cell without checking.
    if (leading.X < 0 || leading.X + 1 >= m_active->width)
        return false;
    SMALL_RECT region{leading.X, leading.Y, SHORT(leading.X + 1), leading.Y};
    if (!ReadConsoleOutputW(m_output, cells, {2, 1}, {0, 0}, &region))
        throw TEmException(6, label, int(GetLastError()));
    return IsPair(cells[0], cells[1]);
}

void TerminalEmulator::BlankHalf(COORD at, const CHAR_INFO& half, const char* label)
{
    // Only the marks are removed; the blank keeps the colours of the half it replaces.
    const CHAR_INFO blank{{u' '}, WORD(half.Attributes & ~kHalfMarks)};
    SMALL_RECT region{at.X, at.Y, at.X, at.Y};
    if (!WriteConsoleOutputW(m_output, &blank, {1, 1}, {0, 0}, &region))
        throw TEmException(6, label, int(GetLastError()));
}

void TerminalEmulator::ClearCutHalves(COORD first, DWORD count, const char* label)
{
    if (!m_wideWritten || count == 0)
        return;
    // Pairs lying wholly inside the range are overwritten completely. Only one straddling the
    // first or the last cell would leave half a character outside, and that outer half is blanked.
    CHAR_INFO cells[2]{};
    if (IsPairAt({SHORT(first.X - 1), first.Y}, cells, label))
        BlankHalf({SHORT(first.X - 1), first.Y}, cells[0], label);
    // The range may run over several rows, so its end is found by counting cells. With width 80,
    // 20 cells from X 70, Y 2 end at cell 249, which is X 9, Y 3.
    const LONG last = LONG(first.Y) * m_active->width + first.X + LONG(count) - 1;
    const COORD lastCell{SHORT(last % m_active->width), SHORT(last / m_active->width)};
    if (IsPairAt(lastCell, cells, label))
        BlankHalf({SHORT(lastCell.X + 1), lastCell.Y}, cells[1], label);
}

void TerminalEmulator::DropHalfMarks(COORD first, DWORD count, const char* label)
{
    if (!m_wideWritten || count == 0)
        return;
    // The characters stay as they are; only the marks are taken out of the attributes, so these
    // cells no longer count as halves of a pair.
    std::vector<WORD> attributes;
    ReadCells(first, count, nullptr, &attributes, label);
    for (WORD& attribute : attributes)
        attribute = WORD(attribute & ~kHalfMarks);
    DWORD done = 0;
    if (!WriteConsoleOutputAttribute(m_output, attributes.data(), count, first, &done))
        throw TEmException(6, label, int(GetLastError()));
}

void TerminalEmulator::ReadCells(COORD at, DWORD count, std::vector<WCHAR>* characters, std::vector<WORD>* attributes,
                                 const char* label)
{
    ReadCells(*m_active, at, count, characters, attributes, label);
}

void TerminalEmulator::ReadCells(const Screen& screen, COORD at, DWORD count, std::vector<WCHAR>* characters,
                                 std::vector<WORD>* attributes, const char* label)
{
    // The vectors get their full size and neutral content first, so cells beyond the end of the
    // buffer read as blanks with attribute 0.
    if (characters)
        characters->assign(count, u' ');
    if (attributes)
        attributes->assign(count, 0);
    // Large reads are split: 39600 cells are read as 16000, 16000 and 7600. Each start is computed
    // from the running cell number, as a piece may begin in the middle of a row.
    for (DWORD done = 0; done < count;) {
        const DWORD piece = std::min(kCellsPerCall, count - done);
        const LONG cell = LONG(at.Y) * screen.width + at.X + LONG(done);
        const COORD from{SHORT(cell % screen.width), SHORT(cell / screen.width)};
        DWORD read = 0;
        if (attributes && !ReadConsoleOutputAttribute(screen.output, attributes->data() + done, piece, from, &read))
            throw TEmException(6, label, int(GetLastError()));
        if (characters && !ReadConsoleOutputCharacterW(screen.output, characters->data() + done, piece, from, &read))
            throw TEmException(6, label, int(GetLastError()));
        if (read < piece)
            break; // the buffer's last row was reached
        done += piece;
    }
}

void TerminalEmulator::MoveConsoleOutput(DWORD count, COORD from, COORD to)
{
    if (count == 0)
        return;
    // This path needs source and target to lie fully within the same row; a range that wraps into
    // the next row is not a rectangle and takes the way below.
    if (from.Y == to.Y && LONG(std::max(from.X, to.X)) + LONG(count) <= m_active->width) {
        // Inside one row: one move, clipped to the target so that nothing is filled.
        const SMALL_RECT source{from.X, from.Y, SHORT(from.X + count - 1), from.Y};
        const SMALL_RECT target{to.X, to.Y, SHORT(to.X + count - 1), to.Y};
        const CHAR_INFO unused{{u' '}, 0};
        // The console handles overlapping source and target itself. Clipping to the target
        // protects the vacated source cells, which would otherwise be filled with the blank.
        if (!ScrollConsoleScreenBufferW(m_output, &source, &target, to, &unused))
            throw TEmException(6, "MoveConsoleOutput0", int(GetLastError()));
        return;
    }
    // Everything is read before the first write, so overlapping ranges do not corrupt each other
    // whichever direction the move takes.
    std::vector<WORD> attributes;
    std::vector<WCHAR> characters;
    ReadCells(from, count, nullptr, &attributes, "MoveConsoleOutput0");
    ReadCells(from, count, &characters, nullptr, "MoveConsoleOutput1");
    for (DWORD done = 0; done < count;) { // the attributes in pieces, as they were read
        const DWORD piece = std::min(kCellsPerCall, count - done);
        const LONG cell = LONG(to.Y) * m_active->width + to.X + LONG(done);
        DWORD written = 0;
        if (!WriteConsoleOutputAttribute(m_output, attributes.data() + done, piece,
                                         {SHORT(cell % m_active->width), SHORT(cell / m_active->width)}, &written))
            throw TEmException(6, "MoveConsoleOutput2", int(GetLastError()));
        if (written < piece)
            break; // the buffer's last row was reached
        done += piece;
    }
    DWORD done = 0;
    if (!WriteConsoleOutputCharacterW(m_output, characters.data(), count, to, &done))
        throw TEmException(6, "MoveConsoleOutput3", int(GetLastError()));
}

void TerminalEmulator::repaintScreen(WORD attribute)
{
    const DWORD cells = DWORD(Columns()) * DWORD(Rows());
    DWORD done = 0;
    // With no wide characters there are no marks to keep, and one fill call is enough.
    if (!m_wideWritten) {
        if (!FillConsoleOutputAttribute(m_output, attribute, cells, toConsole(0, 0), &done))
            throw TEmException(6, "repaintScreen", int(GetLastError()));
        return;
    }
    // The halves of wide characters keep their marks.
    std::vector<WORD> attributes;
    ReadCells(toConsole(0, 0), cells, nullptr, &attributes, "repaintScreen");
    // Everything but the marks is replaced: a leading half with 0x0107 repainted with 0x70 becomes
    // 0x0170. A plain fill would clear the mark and leave the pair unrecognised.
    for (WORD& cell : attributes)
        cell = WORD((cell & kHalfMarks) | attribute);
    if (!WriteConsoleOutputAttribute(m_output, attributes.data(), cells, toConsole(0, 0), &done))
        throw TEmException(6, "repaintScreen", int(GetLastError()));
}

int TerminalEmulator::LastUsedRow() { return LastUsedRow(*m_active, Rows()); }

int TerminalEmulator::LastUsedRow(const Screen& screen, int rows)
{
    std::vector<WCHAR> characters;
    const LONG columns = screen.width;
    // Reading starts at the screen's origin, so the returned row counts from there and not from
    // the top of the buffer.
    ReadCells(screen, {screen.originColumn, screen.originRow}, DWORD(columns) * DWORD(rows), &characters, nullptr,
              "LastUsedRow");
    // The search runs backwards and stops at the first cell with content: with 80 columns, index
    // 245 gives row 3. Colours do not count, and an empty screen gives 0, just like one with text
    // in its first row only.
    for (size_t i = characters.size(); i-- > 0;) {
        if (characters[i] != u' ' && characters[i] != 0)
            return int(i / size_t(columns));
    }
    return 0;
}

} // namespace qlr
