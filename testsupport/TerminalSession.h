// A program under tmux on a terminal of its own: keys are sent, the screen is captured and
// waited for with a generous limit.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/KeptOpen.h"
#include "testsupport/Processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace testsupport {

// The longest a terminal test waits for what it needs: a whole SSH login under the sanitizers on a
// loaded machine fits in it many times over.
inline constexpr std::chrono::seconds kTerminalWaitLimit{180};

class TerminalSession {
public:
    // Starts `command` (a shell command line) on a terminal of the size, kept open until the test ends.
    explicit TerminalSession(const std::string& command, int columns = 80, int rows = 25)
    {
        static std::atomic<int> counter{0};
        m_tmux = "tmux -L terminal_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + " -f /dev/null ";
        int status = 0;
        Shell(m_tmux + "new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " \"" +
                  KeptOpenForTheTest(command) + "\" 2>&1",
              &status);
        m_started = status == 0;
    }
    ~TerminalSession() { Shell(m_tmux + "kill-server 2>/dev/null"); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool Started() const { return m_started; }
    // tmux key names or literal text (-l).
    void Keys(const std::string& keys) { Shell(m_tmux + "send-keys -t t " + keys); }
    void Type(const std::string& text) { Shell(m_tmux + "send-keys -t t -l '" + text + "'"); }
    // The text, then Enter.
    void TypeLine(const std::string& text)
    {
        Type(text);
        Keys("Enter");
    }
    std::string Screen() { return Shell(m_tmux + "capture-pane -p -t t"); }
    // The screen with its colours as escape sequences.
    std::string ColouredScreen() { return Shell(m_tmux + "capture-pane -p -e -t t"); }
    // Everything written since the start, wrapped lines joined; with colours as escape sequences.
    std::string History(bool colours = false)
    {
        return Shell(m_tmux + "capture-pane -p -J -S - " + (colours ? "-e " : "") + "-t t");
    }
    // The terminal's new size, as a person resizing the pane gives it.
    void Resize(int columns, int rows)
    {
        Shell(m_tmux + "resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    // The cursor as "x,y".
    std::string Cursor() { return Shell(m_tmux + "display-message -p -t t '#{cursor_x},#{cursor_y}'"); }

    // The screen once `done` holds for it; fails the test after the wait limit.
    std::string WaitUntil(const std::function<bool(const std::string&)>& done, const std::string& what)
    {
        return Poll([this] { return Screen(); }, done, what);
    }
    std::string WaitFor(const std::string& text)
    {
        return WaitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; }, "\"" + text + "\"");
    }
    // Everything shown since the start once `done` holds for it; fails the test after the wait limit.
    std::string WaitInHistory(const std::function<bool(const std::string&)>& done, const std::string& what)
    {
        return Poll([this] { return History(); }, done, what);
    }
    // Everything shown since the start once `text` has been shown `count` times, also when the
    // earlier ones have scrolled away.
    std::string WaitForCount(const std::string& text, size_t count)
    {
        return WaitInHistory([&](const std::string& s) { return Count(s, text) >= count; },
                             std::to_string(count) + " x \"" + text + "\"");
    }
    // How often `text` has been shown since the start: WaitForCount(text, Shown(text) + 1) before
    // an action waits for its own new text, not for the same text already there.
    size_t Shown(const std::string& text) { return Count(History(), text); }

    static size_t Count(const std::string& screen, const std::string& text)
    {
        size_t n = 0;
        for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size()))
            ++n;
        return n;
    }

private:
    std::string Poll(const std::function<std::string()>& read, const std::function<bool(const std::string&)>& done,
                     const std::string& what)
    {
        std::string text;
        const auto limit = std::chrono::steady_clock::now() + kTerminalWaitLimit;
        while (std::chrono::steady_clock::now() < limit) {
            text = read();
            if (done(text))
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        ADD_FAILURE() << "waited " << kTerminalWaitLimit.count() << " s in vain for " << what << "; the terminal:\n"
                      << text;
        return text;
    }

    std::string m_tmux;
    bool m_started = false;
};

} // namespace testsupport
