// A program under tmux on a terminal of its own: keys are sent, the screen is captured and
// waited for with a generous limit.
#pragma once

#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

class TerminalSession {
public:
    // Starts `command` (a shell command line) on an 80 by 25 terminal.
    explicit TerminalSession(const std::string& command)
    {
        static std::atomic<int> counter{0};
        m_tmux = "tmux -L dravo_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + " -f /dev/null ";
        int status = 0;
        Shell(m_tmux + "new-session -d -s t -x 80 -y 25 \"" + command + "; sleep 60\" 2>&1", &status);
        m_started = status == 0;
    }
    ~TerminalSession() { Shell(m_tmux + "kill-server 2>/dev/null"); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool Started() const { return m_started; }
    // tmux key names or literal text (-l).
    void Keys(const std::string& keys) { Shell(m_tmux + "send-keys -t t " + keys); }
    void Type(const std::string& text) { Shell(m_tmux + "send-keys -t t -l '" + text + "'"); }
    std::string Screen() { return Shell(m_tmux + "capture-pane -p -t t"); }
    // The screen with its colours as escape sequences.
    std::string ColouredScreen() { return Shell(m_tmux + "capture-pane -p -e -t t"); }
    // Everything written since the start, wrapped lines joined; with colours as escape sequences.
    std::string History(bool colours = false)
    {
        return Shell(m_tmux + "capture-pane -p -J -S - " + (colours ? "-e " : "") + "-t t");
    }
    // The cursor as "x,y".
    std::string Cursor() { return Shell(m_tmux + "display-message -p -t t '#{cursor_x},#{cursor_y}'"); }

    // The screen once `done` holds for it; fails the test after 20 seconds.
    std::string WaitUntil(const std::function<bool(const std::string&)>& done, const std::string& what)
    {
        std::string screen;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            screen = Screen();
            if (done(screen))
                return screen;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        ADD_FAILURE() << "waiting for " << what << "; the screen:\n" << screen;
        return screen;
    }
    std::string WaitFor(const std::string& text)
    {
        return WaitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; }, "\"" + text + "\"");
    }
    // The screen once `text` stands `count` times on it.
    std::string WaitForCount(const std::string& text, size_t count)
    {
        return WaitUntil([&](const std::string& s) { return Count(s, text) >= count; },
                         std::to_string(count) + " x \"" + text + "\"");
    }

    static size_t Count(const std::string& screen, const std::string& text)
    {
        size_t n = 0;
        for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size()))
            ++n;
        return n;
    }

private:
    std::string m_tmux;
    bool m_started = false;
};

} // namespace testsupport
