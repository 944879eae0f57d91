// Test helpers for programs on a real terminal: polling waits, and a tmux server of the test's own (its
// sockets named apart, no configuration file) whose sessions run the program under test. Polling waits
// on the screen or a file, never a fixed sleep in place of it.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/Processes.h"

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// Polls read() every 50 ms until done(text) holds or `attempts` reads have been made; the last text.
template <class Read, class Done>
std::string PollUntil(Read read, Done done, int attempts)
{
    std::string text;
    for (int i = 0; i < attempts; ++i) {
        text = read();
        if (done(text))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
}

// Polls read() until its text holds `wanted`, as PollUntil.
template <class Read>
std::string PollFor(Read read, const std::string& wanted, int attempts)
{
    return PollUntil(read, [&wanted](const std::string& text) { return text.find(wanted) != std::string::npos; },
                     attempts);
}

// One tmux server, killed with everything it runs when the object goes.
class TmuxServer {
public:
    // The server's socket is named `name`, unique to the test.
    explicit TmuxServer(const std::string& name) : m_tmux("tmux -L " + name + " -f /dev/null ") {}
    ~TmuxServer() { Shell(m_tmux + "kill-server 2>/dev/null"); }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // A detached session of 80 x 24 (or the size given) running `command` (shell text without single
    // quotes).
    void NewSession(const std::string& session, const std::string& command, int columns = 80, int rows = 24)
    {
        Shell(m_tmux + "new-session -d -s " + session + " -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
              " '" + command + "' 2>/dev/null");
    }
    // send-keys with `keys` as tmux takes them (key names, or "-l 'text'").
    void Keys(const std::string& session, const std::string& keys) { Shell(m_tmux + "send-keys -t " + session + " " + keys); }
    // The visible pane; `options` are further capture-pane options ("-e" for colours).
    std::string Screen(const std::string& session, const std::string& options = "")
    {
        return Shell(m_tmux + "capture-pane -p " + options + " -t " + session);
    }
    // A display-message format ('#{cursor_x}'), expanded for the session's pane.
    std::string Display(const std::string& session, const std::string& format)
    {
        return Shell(m_tmux + "display-message -p -t " + session + " '" + format + "'");
    }
    void Resize(const std::string& session, int columns, int rows)
    {
        Shell(m_tmux + "resize-window -t " + session + " -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }

private:
    std::string m_tmux; // the command and its server options, with a trailing blank
};

} // namespace testsupport
