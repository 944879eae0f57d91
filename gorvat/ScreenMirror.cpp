// ScreenMirror: what each packet does to the screens, the commit and the console resize.
#include "gorvat/ScreenMirror.h"

#include "gorvat/PacketFields.h"
#include "gorvat/XolErrors.h"

#include "foundation/Kernel32Dll.h"
#include "mulib/OsVersion.h"

#include <algorithm>
#include <iterator>

namespace xol {
namespace {

// Applies decoded packets to a working and a committed grid and draws the committed one into the
// console. ApplyPacket picks the handler by type: writes, fills and moves change the working grid,
// a resize changes both, and a commit copies working to committed before it touches the console.
// DrawAgain repeats the drawing from the state the last commit left. The platform answer is
// fetched once and chooses between the wide and the narrow console path.
bool IsNtPlatform()
{
    static const bool nt = OsVersion::GetCurrent().platformId == 2;
    return nt;
}

// On a platform without the wide console calls the low byte of the character is the console code
// page's byte for it ('?' when there is none).
CHAR_INFO ForConsole(CHAR_INFO cell)
{
    if (IsNtPlatform())
        return cell;
    const WCHAR unit = cell.Char.UnicodeChar;
    char narrow = '?';
    // There is room for one byte, so a character that needs two makes the call fail and becomes
    // '?'.
    if (WideCharToMultiByte(GetConsoleCP(), WC_COMPOSITECHECK, &unit, 1, &narrow, 1, nullptr, nullptr) != 1)
        narrow = '?';
    // The narrow console call reads AsciiChar, which shares its storage with the low byte of
    // UnicodeChar.
    cell.Char.UnicodeChar = WCHAR((unit & 0xFF00) | BYTE(narrow));
    return cell;
}

// Takes the result of the call directly, since a further system call in between could replace the
// error code.
void Check(BOOL succeeded, const char* callName)
{
    if (!succeeded)
        throw XolSystemError(callName, GetLastError());
}

struct Rectangle {
    WORD left, top, width, height;
};

Rectangle ReadRectangle(CryptoPP::BufferedTransformation& packet)
{
    // Separate statements fix the order of the four fields, 8 bytes in total.
    Rectangle r{};
    XolReadWord16(packet, r.left);
    XolReadWord16(packet, r.top);
    XolReadWord16(packet, r.width);
    XolReadWord16(packet, r.height);
    return r;
}

} // namespace

// Both grids have the same limits, so a size that is too large already raises at the first call
// and neither grid changes.
void ScreenMirror::ResizeScreens(WORD columns, WORD rows)
{
    m_committed.Resize(columns, rows);
    m_working.Resize(columns, rows);
}

void ScreenMirror::ApplyPacket(BYTE type, CryptoPP::BufferedTransformation& packet)
{
    using Apply = void (*)(ScreenMirror&, CryptoPP::BufferedTransformation&);
    // The packet type is the index, so the entries must stay in the order of IncomingPacket. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    static const Apply kByType[] = {
        nullptr, // kErrorPacket: taken by the decoder
        [](ScreenMirror& m, CryptoPP::BufferedTransformation& p) { m.ApplyResize(p); },
        [](ScreenMirror& m, CryptoPP::BufferedTransformation& p) { m.ApplyCommit(p); },
        [](ScreenMirror& m, CryptoPP::BufferedTransformation& p) { m.ApplyWrite(p); },
        [](ScreenMirror& m, CryptoPP::BufferedTransformation& p) { m.ApplyFill(p); },
        [](ScreenMirror& m, CryptoPP::BufferedTransformation& p) { m.ApplyMove(p); },
    };
    // Type 0 hits the null entry and types from 6 up lie beyond the table; both are ignored.
    if (type < std::size(kByType) && kByType[type])
        kByType[type](*this, packet);
}

void ScreenMirror::ApplyResize(CryptoPP::BufferedTransformation& packet)
{
    WORD columns = 0, rows = 0;
    XolReadWord16(packet, columns);
    XolReadWord16(packet, rows);
    ResizeScreens(columns, rows);
}

void ScreenMirror::ApplyWrite(CryptoPP::BufferedTransformation& packet)
{
    const Rectangle r = ReadRectangle(packet);
    // The cells must all be there before any memory is set aside for them.
    const std::uint64_t count = std::uint64_t(r.width) * r.height;
    // A rectangle of 80 by 25 needs 2000 cells, so at least 8000 bytes must be left in the packet.
    if (packet.MaxRetrievable() / 4 < count)
        throw XolDecodeError();
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(count));
    // The cells are gathered outside the grid and stored in one go afterwards, so a failure while
    // reading leaves the working screen as it was.
    for (CHAR_INFO& cell : cells) {
        XolReadCell(packet, cell);
        cell = ForConsole(cell);
    }
    m_working.WriteScreenCells(r.left, r.top, r.width, r.height, cells.data());
}

void ScreenMirror::ApplyFill(CryptoPP::BufferedTransformation& packet)
{
    const Rectangle r = ReadRectangle(packet);
    CHAR_INFO cell{};
    XolReadCell(packet, cell);
    m_working.FillScreenCells(r.left, r.top, r.width, r.height, ForConsole(cell));
}

void ScreenMirror::ApplyMove(CryptoPP::BufferedTransformation& packet)
{
    WORD dx = 0, dy = 0;
    XolReadWord16(packet, dx);
    XolReadWord16(packet, dy);
    const Rectangle source = ReadRectangle(packet);
    // Reading from the committed grid means that overlapping rectangles do not disturb each other,
    // and that writes since the last commit are not part of what is moved.
    m_working.MoveScreenCells(m_committed, dx, dy, source.left, source.top, source.width, source.height);
}

void ScreenMirror::ApplyCommit(CryptoPP::BufferedTransformation& packet)
{
    XolReadWord32(packet, m_lastSerial);
    WORD left = 0, top = 0, right = 0, bottom = 0, column = 0, row = 0;
    DWORD cursorSize = 0;
    bool cursorVisible = false;
    XolReadWord16(packet, left);
    XolReadWord16(packet, top);
    XolReadWord16(packet, right);
    XolReadWord16(packet, bottom);
    XolReadWord32(packet, cursorSize);
    XolReadBool(packet, cursorVisible);
    XolReadWord16(packet, column);
    XolReadWord16(packet, row);

    m_committed.Assign(m_working);
    // The casts lose nothing, because Resize allows at most 32766 columns or rows.
    const COORD size = {SHORT(m_working.Width()), SHORT(m_working.Height())};
    // The console buffer must have the new size before the grid is drawn into it. m_mirrorSize
    // follows after that call, so it does not name a size the console refused.
    if (size.X != m_mirrorSize.X || size.Y != m_mirrorSize.Y)
        ResizeConsole(m_output, WORD(size.X), WORD(size.Y), true);
    m_mirrorSize = size;
    DrawCommitted();

    // Set after the first successful draw; DrawAgain does nothing until then. The cursor is kept
    // in members so that DrawAgain can put it back.
    m_committedOnce = true;
    m_cursor = {cursorSize, cursorVisible ? TRUE : FALSE};
    m_cursorAt = {SHORT(column), SHORT(row)};
    PlaceCursor();

    const COORD largest = GetLargestConsoleWindowSize(m_output);
    // The call reports failure as a zero size.
    if (largest.X == 0 && largest.Y == 0)
        throw XolSystemError("GetLargestConsoleWindowSize()", GetLastError());
    SMALL_RECT window = {SHORT(left), SHORT(top), SHORT(right), SHORT(bottom)};
    // The edges are inclusive: a window from 0 to 119 has 120 columns, so with a largest width of
    // 100 the right edge becomes 99. The top-left corner stays where the peer put it.
    if (int(window.Right) - window.Left >= largest.X)
        window.Right = SHORT(window.Left + largest.X - 1);
    if (int(window.Bottom) - window.Top >= largest.Y)
        window.Bottom = SHORT(window.Top + largest.Y - 1);
    Check(SetConsoleWindowInfo(m_output, TRUE, &window), "SetConsoleWindowInfo()");
}

void ScreenMirror::DrawAgain()
{
    // An empty grid has no last column or row, so its region would end at -1.
    if (!m_committedOnce || m_committed.Width() == 0 || m_committed.Height() == 0)
        return;
    DrawCommitted();
    PlaceCursor();
}

void ScreenMirror::PlaceCursor()
{
    Check(SetConsoleCursorInfo(m_output, &m_cursor), "SetConsoleCursorInfo()");
    Check(SetConsoleCursorPosition(m_output, m_cursorAt), "SetConsoleCursorPosition()");
}

void ScreenMirror::DrawCommitted()
{
    const COORD size = {SHORT(m_committed.Width()), SHORT(m_committed.Height())};
    // The region is inclusive: 80 by 25 cells give the corners 0, 0 and 79, 24.
    SMALL_RECT region = {0, 0, SHORT(size.X - 1), SHORT(size.Y - 1)};
    const CHAR_INFO* cells = m_committed.Cells().data();
    // The wide function is looked up by name, and that happens on NT platforms alone. The narrow
    // call relies on the bytes ForConsole has put into the cells.
    const BOOL written =
        IsNtPlatform()
            ? Kernel32Dll::Instance().Lookup<decltype(WriteConsoleOutputW)>("WriteConsoleOutputW")(m_output, cells, size,
                                                                                                  COORD{0, 0}, &region)
            : WriteConsoleOutputA(m_output, cells, size, COORD{0, 0}, &region);
    Check(written, "WriteConsoleOutput()");
}

bool ResizeConsole(HANDLE output, WORD columns, WORD rows, bool raise)
{
    const auto failed = [raise](const char* callName, DWORD code) {
        if (raise)
            throw XolSystemError(callName, code);
        return false;
    };
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info))
        return failed("GetConsoleScreenBufferInfo()", GetLastError());
    SMALL_RECT window = info.srWindow;
    // The window shrinks first because the console refuses a buffer smaller than its window. For
    // 80 columns, a window from 0 to 119 gets the right edge 79.
    if (window.Right - window.Left + 1 > columns)
        window.Right = SHORT(window.Left + columns - 1);
    if (window.Bottom - window.Top + 1 > rows)
        window.Bottom = SHORT(window.Top + rows - 1);
    if ((window.Right != info.srWindow.Right || window.Bottom != info.srWindow.Bottom) &&
        !SetConsoleWindowInfo(output, TRUE, &window))
        return failed("SetConsoleWindowInfo()", GetLastError());
    if (!SetConsoleScreenBufferSize(output, COORD{SHORT(columns), SHORT(rows)})) {
        // The code is saved at once. A refusal that leaves error code 0 counts as success.
        const DWORD error = GetLastError();
        if (error != 0)
            return failed("SetConsoleScreenBufferSize()", error);
    }
    return true;
}

} // namespace xol
