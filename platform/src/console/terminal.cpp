// Terminal size, modes and output.
#include "console/terminal.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::console {

// Wraps the terminal calls for size, output and modes. RawMode keeps the modes found by Enter in
// m_saved, and m_fd tells Restore whether there is anything to put back.
bool IsTerminal(int fd) { return isatty(fd) == 1; }

COORD TerminalSize(int fd)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {80, 25};
    // Capped so that the value fits a SHORT: 40000 columns become 32766 instead of a negative
    // number.
    return {SHORT(size.ws_col > 32766 ? 32766 : size.ws_col), SHORT(size.ws_row > 32766 ? 32766 : size.ws_row)};
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(std::size_t(written));
    }
}

bool RawMode::Enter(int fd)
{
    if (tcgetattr(fd, &m_saved) != 0)
        return false;
    termios raw = m_saved;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) != 0)
        return false;
    // Set only once the modes have changed, so after a failed first Enter Restore does nothing.
    m_fd = fd;
    return true;
}

void RawMode::Restore()
{
    if (m_fd >= 0)
        tcsetattr(m_fd, TCSANOW, &m_saved);
    m_fd = -1;
}

} // namespace platform::console
