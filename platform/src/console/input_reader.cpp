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

struct ControlKey {
    char16_t unit;
    DWORD event;
    bool onlyProcessed; // a key record instead while the input mode lacks ENABLE_PROCESSED_INPUT
};

// Ctrl+C, and Ctrl+\ as our Ctrl+Break, which is a control event in every input mode.
constexpr ControlKey kControlKeys[] = {{0x03, CTRL_C_EVENT, true}, {0x1C, CTRL_BREAK_EVENT, false}};

// The control key a record stands for in the given input mode, or null.
const ControlKey* ControlKeyOf(const INPUT_RECORD& record, DWORD inputMode)
{
    if (record.EventType != KEY_EVENT || !(record.Event.KeyEvent.dwControlKeyState & LEFT_CTRL_PRESSED))
        return nullptr;
    for (const ControlKey& key : kControlKeys)
        if (key.unit == record.Event.KeyEvent.uChar.UnicodeChar)
            return key.onlyProcessed && !(inputMode & ENABLE_PROCESSED_INPUT) ? nullptr : &key;
    return nullptr;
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
        if (TerminalSuspended())
            continue; // handed over while polling: what arrived is the child's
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
    DWORD inputMode;
    {
        std::lock_guard guard(console.lock);
        inputMode = console.inputMode;
    }
    for (const INPUT_RECORD& record : records) {
        if (const ControlKey* key = ControlKeyOf(record, inputMode)) {
            if (record.Event.KeyEvent.bKeyDown)
                RaiseControlEvent(key->event);
            continue;
        }
        queued.push_back(record);
    }
    if (!queued.empty())
        console.input->Push(queued.data(), DWORD(queued.size()));
}

void StartInputReader(int fd) { std::thread(ReadLoop, fd).detach(); }

} // namespace platform::console
