// The terminal under the console: size, raw mode and writing bytes.
#pragma once

#include <windows.h>

#include <string_view>
#include <termios.h>

namespace platform::console {

bool IsTerminal(int fd);
// The terminal's columns and rows; 80 by 25 when the size cannot be read.
COORD TerminalSize(int fd);
// Writes every byte, retrying short writes and interruptions; gives up on other errors.
void WriteAll(int fd, std::string_view bytes);

// The terminal's modes as found, put back by Restore.
class RawMode {
public:
    // Raw input: no echo, no line editing, no signals from keys, no output processing changes.
    bool Enter(int fd);
    void Restore();
    // The descriptor in raw mode and its modes as found; -1 and null while not in raw mode.
    int Fd() const { return m_fd; }
    const termios* Saved() const { return m_fd >= 0 ? &m_saved : nullptr; }

private:
    int m_fd = -1;
    termios m_saved{};
};

} // namespace platform::console
