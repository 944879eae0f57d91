// Terminal reading: bytes to key records on a thread of its own; a lone Esc is a key once no more
// bytes follow within a short time.
#include "console/input_reader.h"

#include "console/child_terminal.h"
#include "console/console_state.h"
#include "console/control_events.h"
#include "console/key_decoder.h"

#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform::console {
namespace {

constexpr int kEscapeTimeoutMs = 50;
constexpr int kSuspendCheckMs = 100; // how soon a suspended reader notices it may read again

// The control event a key down stands for under processed input, or -1.
int ControlEventOf(const KEY_EVENT_RECORD& key)
{
    if (!(key.dwControlKeyState & LEFT_CTRL_PRESSED))
        return -1;
    if (key.uChar.UnicodeChar == 0x03)
        return CTRL_C_EVENT;
    if (key.uChar.UnicodeChar == 0x1C)
        return CTRL_BREAK_EVENT;
    return -1;
}

void ReadLoop(int fd)
{
    KeyDecoder decoder;
    char bytes[256];
    for (;;) {
        if (TerminalSuspended()) { // the terminal's bytes belong to a child now
            poll(nullptr, 0, kSuspendCheckMs);
            continue;
        }
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, decoder.Pending() ? kEscapeTimeoutMs : kSuspendCheckMs);
        if (polled == 0 && !decoder.Pending())
            continue;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0) {
            QueueKeys(decoder.Expire());
            continue;
        }
        const ssize_t count = read(fd, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the terminal has gone
        QueueKeys(decoder.Feed(std::string_view(bytes, std::size_t(count))));
    }
}

} // namespace

void QueueKeys(const std::vector<INPUT_RECORD>& records)
{
    Console& console = TheConsole();
    std::vector<INPUT_RECORD> queued;
    for (const INPUT_RECORD& record : records) {
        const int event = record.EventType == KEY_EVENT ? ControlEventOf(record.Event.KeyEvent) : -1;
        bool processed;
        {
            std::lock_guard guard(console.lock);
            processed = (console.inputMode & ENABLE_PROCESSED_INPUT) != 0;
        }
        if (event >= 0 && processed) {
            if (record.Event.KeyEvent.bKeyDown)
                RaiseControlEvent(DWORD(event));
            continue;
        }
        queued.push_back(record);
    }
    if (!queued.empty())
        console.input->Push(queued.data(), DWORD(queued.size()));
}

void StartInputReader(int fd) { std::thread(ReadLoop, fd).detach(); }

} // namespace platform::console
