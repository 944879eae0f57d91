// TerminalEmulator: following the console's size, and the emulator's geometry in step with it.
#include "wembic/TerminalEmulator.h"

#include "wembic/QlrException.h"

#include "foundation/ConsoleSize.h"

#include <algorithm>

namespace qlr {
namespace {

constexpr SHORT kMaxBufferColumns = 255;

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
    CONSOLE_SCREEN_BUFFER_INFO info = ReadInfo(m_output, "CheckTerminal0");
    COORD window{WindowWidth(info), WindowHeight(info)};
    if (window.Y > info.dwMaximumWindowSize.Y || window.X > info.dwMaximumWindowSize.X) {
        window.Y = std::min(window.Y, info.dwMaximumWindowSize.Y);
        window.X = std::min(window.X, info.dwMaximumWindowSize.X);
        ConsoleSizeSetter(m_output, info.dwSize, window);
        info = ReadInfo(m_output, "CheckTerminal0");
    }
    if (info.dwSize.X > kMaxBufferColumns) {
        ConsoleSizeSetter setter(m_output, {kMaxBufferColumns, info.dwSize.Y}, {std::min(WindowWidth(info), kMaxBufferColumns), WindowHeight(info)});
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
        if (buffer.X == m_active->width && buffer.Y == m_active->height)
            return; // a change of the window alone
        if (buffer.Y != m_active->height) {
            const SHORT height = std::min(buffer.Y, info.dwMaximumWindowSize.Y);
            ConsoleSizeSetter(m_output, {buffer.X, height}, {window.X, height});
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
            const int free = oldRows - 1 - LastUsedRow();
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
        m_main.width = info.dwSize.X;
        const LONG m = std::max(m_main.height, height);
        if (height < m_active->height) {
            m_main.originRow = SHORT(m_main.originRow + (m_active->height - height));
            if (m_main.originRow + rows > m)
                m_main.originRow = SHORT(m - rows);
        } else if (m_main.originRow + rows > m) {
            const SHORT before = m_main.originRow;
            m_main.originRow = SHORT(m - rows);
            m_savedRow = SHORT(m_savedRow - (m_main.originRow - before));
        }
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
