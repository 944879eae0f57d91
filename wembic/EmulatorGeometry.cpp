// TerminalEmulator: following the console's size, and the emulator's geometry in step with it.
#include "wembic/TerminalEmulator.h"

#include "wembic/QlrException.h"

#include "foundation/ConsoleSize.h"

#include <algorithm>

namespace qlr {
namespace {

constexpr SHORT kMaxBufferColumns = 255;
constexpr int kFollowAttempts = 3;

CONSOLE_SCREEN_BUFFER_INFO ReadInfo(HANDLE output, const char* label)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info))
        throw TEmException(6, label, int(GetLastError()));
    return info;
}

SHORT WindowWidth(const CONSOLE_SCREEN_BUFFER_INFO& info) { return SHORT(info.srWindow.Right - info.srWindow.Left + 1); }
SHORT WindowHeight(const CONSOLE_SCREEN_BUFFER_INFO& info) { return SHORT(info.srWindow.Bottom - info.srWindow.Top + 1); }

} // namespace

void TerminalEmulator::CheckTerminal()
{
    if (m_inBlock && m_geometryKnown) {
        KeepInsideScreen();
        return;
    }
    PlaceCursorNow();
    FollowConsole();
    m_geometryKnown = m_inBlock;
}

void TerminalEmulator::KeepInsideScreen()
{
    const int columns = Columns(), rows = Rows();
    const int lowestOrigin = std::max<int>(m_active->height - rows, 0);
    const auto below = [](int value, int limit) { return unsigned(value) < unsigned(limit); }; // 0 <= value < limit
    if (below(m_column, columns) & below(m_row, rows) & below(m_top, m_bottom + 1) & (m_bottom < rows) &
        below(m_active->originRow, lowestOrigin + 1))
        return; // the common case: nothing to clamp
    m_bottom = std::min(m_bottom, rows - 1);
    if (m_top > m_bottom)
        m_top = 0;
    m_column = SHORT(std::clamp<int>(m_column, 0, columns - 1));
    m_row = SHORT(std::clamp<int>(m_row, 0, rows - 1));
    m_active->originRow = SHORT(std::clamp<int>(m_active->originRow, 0, lowestOrigin));
}

void TerminalEmulator::FollowConsole()
{
    // A resize of the terminal between reading the console's size and setting one can make a call
    // fail (the largest window shrank meanwhile): the next attempt starts from the new size.
    for (int attempt = 1;; ++attempt) {
        try {
            FollowConsoleOnce();
            return;
        } catch (const KvLib::ConsoleException&) {
            if (attempt == kFollowAttempts)
                throw;
        } catch (const TEmException&) {
            if (attempt == kFollowAttempts)
                throw;
        }
    }
}

void TerminalEmulator::FollowConsoleOnce()
{
    CONSOLE_SCREEN_BUFFER_INFO info = ReadInfo(m_output, "CheckTerminal0");
    COORD window{WindowWidth(info), WindowHeight(info)};
    if (window.Y > info.dwMaximumWindowSize.Y || window.X > info.dwMaximumWindowSize.X) {
        window.Y = std::min(window.Y, info.dwMaximumWindowSize.Y);
        window.X = std::min(window.X, info.dwMaximumWindowSize.X);
        ConsoleSizeSetter(m_output, info.dwSize, window);
        info = ReadInfo(m_output, "CheckTerminal0");
    }
    // No wider than the terminal shows either: columns beyond the window could never be seen.
    const SHORT widest = std::min(kMaxBufferColumns, info.dwMaximumWindowSize.X);
    if (info.dwSize.X > widest) {
        ConsoleSizeSetter setter(m_output, {widest, info.dwSize.Y}, {std::min(WindowWidth(info), widest), WindowHeight(info)});
        info = ReadInfo(m_output, "CheckTerminal0");
    }
    const COORD buffer = info.dwSize;
    window = {WindowWidth(info), WindowHeight(info)};
    const int oldColumns = Columns(), oldRows = Rows();
    if (buffer.X == m_active->width && buffer.Y == m_active->height && window.X == oldColumns && window.Y == oldRows) {
        KeepInsideScreen();
        return;
    }
    if (m_alternate) {
        // The window alone changed: ignored, unless the terminal lost rows, which the alternate
        // screen follows (a person could not see the rows below the window).
        const bool shorter = window.Y < buffer.Y;
        if (buffer.X == m_active->width && buffer.Y == m_active->height && !shorter)
            return;
        if (buffer.Y != m_active->height || shorter) {
            const SHORT height = std::min({buffer.Y, info.dwMaximumWindowSize.Y, window.Y});
            ConsoleSizeSetter(m_output, {buffer.X, height}, {window.X, height});
            window.Y = height;
        }
        const SHORT mainHeight = SHORT(std::max<LONG>(m_main.height, buffer.Y));
        ConsoleSizeSetter(m_main.output, {buffer.X, mainHeight}, window);
    }
    SetConsole();
    if (Columns() != oldColumns || Rows() != oldRows)
        SendWindowChange();
    if (Rows() < oldRows && ScreenCanMoveDown()) {
        const COORD below = toConsole(0, Rows());
        const DWORD cells = DWORD(m_active->height - below.Y) * DWORD(m_active->width);
        DWORD done = 0;
        if (!FillConsoleOutputCharacterW(m_output, u' ', cells, below, &done))
            throw TEmException(6, "CheckTerminal5", int(GetLastError()));
        if (!FillConsoleOutputAttribute(m_output, 0, cells, below, &done))
            throw TEmException(6, "CheckTerminal6", int(GetLastError()));
    }
    // The console placed the resized window by its own rule: it shows the screen again.
    ShowWindowAtOrigin("CheckTerminal7");
}

void TerminalEmulator::SetConsole()
{
    const CONSOLE_SCREEN_BUFFER_INFO info = ReadInfo(m_output, "SetConsole0");
    const int columns = info.dwSize.X;
    const int rows = std::max<int>(WindowHeight(info), 1);
    const int oldRows = Rows();
    const LONG height = info.dwSize.Y;
    if (columns == Columns() && rows == oldRows && info.dwSize.X == m_active->width && height == m_active->height)
        return;
    if (!m_alternate) {
        SHORT& origin = m_main.originRow;
        if (height < m_main.height && origin + rows > height) {
            origin = SHORT(height - rows);
        } else if (rows < oldRows) {
            Screen resized = m_main; // the rows are read at the buffer's new width
            resized.width = info.dwSize.X;
            const int free = oldRows - 1 - LastUsedRow(resized, oldRows);
            if (free < oldRows - rows) {
                origin = SHORT(origin + (oldRows - rows) - free);
                if (origin + rows > height)
                    origin = SHORT(height - rows);
            }
        }
        if (rows > oldRows) {
            const SHORT before = origin;
            origin = SHORT(std::min<LONG>(origin, height - rows));
            m_row = SHORT(m_row + (before - origin));
        }
    } else if (info.dwSize.X != m_active->width || height != m_active->height) {
        // The hidden main screen follows as the shown one would: it moves down only as far as its
        // rows in use and the saved cursor need, and the saved cursor stays on its line.
        m_main.width = info.dwSize.X;
        const LONG m = std::max(m_main.height, height);
        SHORT& origin = m_main.originRow;
        const SHORT before = origin;
        if (rows < oldRows) {
            const int free = oldRows - 1 - std::max<int>(LastUsedRow(m_main, oldRows), m_savedRow);
            if (free < oldRows - rows)
                origin = SHORT(origin + (oldRows - rows) - free);
        }
        if (origin + rows > m)
            origin = SHORT(m - rows);
        m_savedRow = SHORT(m_savedRow - (origin - before));
        m_main.height = m;
    }
    if (m_bottom >= rows || (m_top == 0 && m_bottom == oldRows - 1))
        m_bottom = rows - 1;
    if (m_top > m_bottom)
        m_top = 0;
    block::WriteI16(m_block, block::kColumns, SHORT(columns));
    block::WriteI16(m_block, block::kRows, SHORT(rows));
    m_column = SHORT(std::clamp<int>(m_column, 0, columns - 1));
    m_row = SHORT(std::clamp<int>(m_row, 0, rows - 1));
    m_active->width = info.dwSize.X;
    m_active->height = height;
    m_active->originRow = SHORT(std::clamp<LONG>(m_active->originRow, 0, std::max<LONG>(height - rows, 0)));
    m_main.originRow = SHORT(std::clamp<LONG>(m_main.originRow, 0, std::max<LONG>(m_main.height - rows, 0)));
    m_tabs.Fit(block::ReadI16(m_block, block::kTabWidth), columns);
    m_protection.Resize(columns, rows);
}

void TerminalEmulator::resizeConsole(int columns, int rows, int bufferRows)
{
    const CONSOLE_SCREEN_BUFFER_INFO info = ReadInfo(m_output, "resizeConsole0");
    bufferRows = std::max(bufferRows, rows);
    if (WindowWidth(info) == columns && WindowHeight(info) == rows && m_active->width == columns &&
        m_active->height == bufferRows)
        return;
    ConsoleSizeSetter(m_output, {SHORT(columns), SHORT(bufferRows)}, {SHORT(columns), SHORT(rows)});
    CheckTerminal();
}

} // namespace qlr
