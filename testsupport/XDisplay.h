// End-to-end tests of window programs on a real X server: an Xvfb display of the test's own (no window
// manager unless a test starts one) that goes with the object, programs started on it (the xcb platform, whatever the suite's
// QT_QPA_PLATFORM says) and stopped with their object, and real key and mouse input through xdotool
// (XTEST events, as a keyboard and a mouse give them). What the program's widgets show comes from the
// widget dump (WidgetDump.h), which every program started here writes.
#pragma once

#include "testsupport/WidgetDump.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

// Calls done() every 50 ms until it holds or `limit` has passed; whether it held.
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A person's retry: act(), then wait up to `each` for done(); at most `attempts` times. Whether done()
// came to hold.
template <class Act, class Done>
bool RetryUntil(int attempts, std::chrono::milliseconds each, Act act, Done done)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        act();
        if (WaitUntil(done, each))
            return true;
    }
    return false;
}

// The process environment with `extra` ("NAME=value") put over it.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& over : extra)
            replaced = replaced || over.compare(0, name.size(), name) == 0;
        if (!replaced)
            merged.push_back(text);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

inline std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A process of its own group (so its children go with it), its output appended to a file; killed and
// reaped with the object unless it ended before, and killed by the system when the test process ends
// without its destructors (a crash).
class ChildProcess {
public:
    // `keepOpen`: a descriptor the child inherits (-1 for none); every other one stays with the test.
    ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment, const std::string& output,
                 int keepOpen = -1)
    {
        std::vector<std::string> env = EnvironmentWith(environment);
        std::vector<char*> arguments = Pointers(argv);
        std::vector<char*> variables = Pointers(env);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid != 0)
            return;
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(127);
        if (keepOpen >= 0)
            fcntl(keepOpen, F_SETFD, 0);
        execvpe(arguments[0], arguments.data(), variables.data());
        _exit(127);
    }
    ~ChildProcess() { Kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Running() { return Started() && !Reap(WNOHANG); }

    // The exit code once the process has ended within `limit` (128 + the signal after a signal).
    std::optional<int> WaitForExit(std::chrono::milliseconds limit)
    {
        if (!Started())
            return std::nullopt;
        WaitUntil([this] { return Reap(WNOHANG); }, limit);
        return m_exit;
    }

    // SIGTERM, and SIGKILL for what is left after five seconds.
    void Stop()
    {
        if (!Running())
            return;
        kill(-m_pid, SIGTERM);
        if (!WaitForExit(std::chrono::seconds(5)))
            Kill();
    }

    void Kill()
    {
        if (!Started())
            return;
        if (!m_exit)
            kill(-m_pid, SIGKILL);
        Reap(0);
        kill(-m_pid, SIGKILL);  // anything the process left in its group
    }

private:
    bool Reap(int options)
    {
        if (m_exit)
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, options) != m_pid)
            return false;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }

    pid_t m_pid = -1;
    std::optional<int> m_exit;
};

// The standard output of a program run to its end.
inline std::string RunToEnd(std::vector<std::string> argv, const std::vector<std::string>& environment)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    std::vector<std::string> env = EnvironmentWith(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t n; !failed && (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    if (!failed)
        waitpid(pid, nullptr, 0);
    return output;
}

// Xvfb on the first free display (it picks it and tells it when it is ready), 24-bit colour at 96 dpi,
// no window manager, no TCP, no key auto-repeat (a loaded machine can hold a typed key down past the
// repeat delay); stopped with the object.
class XvfbDisplay {
public:
    explicit XvfbDisplay(const std::string& log = "/dev/null", int width = 1280, int height = 1024)
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        m_server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                                  "-dpi", "96", "-nolisten", "tcp", "-noreset", "-r"},
                         std::vector<std::string>{}, log, ready[1]);
        close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (number.find('\n') == std::string::npos && poll(&wait, 1, 60000) == 1 && read(ready[0], &c, 1) == 1)
            number += c;
        close(ready[0]);
        if (number.find('\n') != std::string::npos)
            m_name = ":" + number.substr(0, number.find('\n'));
    }
    ~XvfbDisplay()
    {
        if (m_server)
            m_server->Stop();
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // The display's name (":N"); empty when the server did not come up.
    const std::string& Name() const { return m_name; }

    // What a program on this display needs: the display, the xcb platform, and the widget dump into
    // `dumpFile` (see WidgetDump.h).
    std::vector<std::string> ProgramEnvironment(const std::string& dumpFile) const
    {
        return {"DISPLAY=" + m_name, "QT_QPA_PLATFORM=xcb", "QT_PLUGIN_PATH=" TESTSUPPORT_QT_PLUGIN_DIR,
                "QT_QPA_GENERIC_PLUGINS=widgetdump", "TESTSUPPORT_WIDGET_DUMP=" + dumpFile,
                "LSAN_OPTIONS=suppressions=" TESTSUPPORT_WINDOW_SYSTEM_SUPPRESSIONS, "QT_ACCESSIBILITY=0", "NO_AT_BRIDGE=1"};
    }

    // xdotool with these arguments, its output.
    std::string XdoTool(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), "xdotool");
        return RunToEnd(arguments, {"DISPLAY=" + m_name});
    }

    // Keys as xdotool names them, one after the other ("Return", "alt+q", "shift+Tab", "KP_Enter").
    void Key(const std::vector<std::string>& keys) const
    {
        std::vector<std::string> arguments{"key", "--delay", "60"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        XdoTool(arguments);
    }
    void Key(const std::string& key) const { Key(std::vector<std::string>{key}); }
    // Types the text key by key (with Shift where the layout needs it).
    void Type(const std::string& text) const { XdoTool({"type", "--delay", "60", "--", text}); }

    // Gives every keyboard of the display the layout (setxkbmap's name: "us", "de") and each character of
    // `extra` (at most 16) a key of its own (from key 240, which the tests never press), so that Type
    // presses keys of the map for them: for a character the map lacks, xdotool changes the map while it
    // types, and a program can read the key with the map changed back. The core keyboard takes on the
    // map of the XTEST keyboard with its first key, so both get it. Whether one did.
    bool SetKeyboard(const std::string& layout, const std::u32string& extra = {}) const
    {
        std::string keymap = RunToEnd({"setxkbmap", "-display", m_name, "-layout", layout, "-print"}, {});
        const std::size_t symbols = keymap.find("xkb_symbols");
        const std::size_t opening = keymap.find('"', symbols);
        const std::size_t closing = opening == std::string::npos ? opening : keymap.find('"', opening + 1);
        if (symbols == std::string::npos || closing == std::string::npos || extra.size() > 16)
            return false;
        std::string keys;
        for (std::size_t i = 0; i < extra.size(); ++i) {
            char key[96];
            std::snprintf(key, sizeof key, " key <I%zu> { type=\"ONE_LEVEL\", symbols[Group1]=[ U%04X ] };", 240 + i,
                          static_cast<unsigned>(extra[i]));
            keys += key;
        }
        keymap.insert(closing + 1, keys);
        char path[] = "/tmp/keymap-XXXXXX";
        const int file = mkstemp(path);
        if (file < 0)
            return false;
        const bool written = write(file, keymap.data(), keymap.size()) == static_cast<ssize_t>(keymap.size());
        close(file);
        bool loaded = false;
        for (int device = 0; written && device < 16; ++device) {
            ChildProcess load({"xkbcomp", "-w", "0", "-i", std::to_string(device), path, m_name}, {}, "/dev/null");
            loaded = load.WaitForExit(std::chrono::seconds(30)) == 0 || loaded;
        }
        unlink(path);
        return loaded;
    }

    // Each action moves the pointer and uses the buttons in one run of xdotool, so the window system
    // takes them in that order.
    void MoveTo(int x, int y) const { XdoTool({"mousemove", std::to_string(x), std::to_string(y)}); }
    void Press(int x, int y, int button = 1) const
    {
        XdoTool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", std::to_string(button)});
    }
    void Release(int button = 1) const { XdoTool({"mouseup", std::to_string(button)}); }
    void Click(int x, int y, int button = 1) const
    {
        XdoTool({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
    }
    void DoubleClick(int x, int y) const
    {
        XdoTool({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
    }
    // Wheel notches at the point: positive away from the user (up), negative towards.
    void Wheel(int x, int y, int notches) const
    {
        XdoTool({"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", std::to_string(std::abs(notches)),
                 "--delay", "60", notches > 0 ? "4" : "5"});
    }
    void Click(const DumpBox& box) const { Click(box.CentreX(), box.CentreY()); }

private:
    std::optional<ChildProcess> m_server;
    std::string m_name;
};

// openbox on the display, as a person's desktop has a window manager that frames, places, sizes and
// maximises windows; up once it has run its start-up command; stopped with the object.
class WindowManager {
public:
    static bool Installed() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

    // `readyFile`: a file that does not exist yet, which the manager makes once it is up.
    WindowManager(const XvfbDisplay& display, const std::string& readyFile, const std::string& log = "/dev/null")
        : m_manager(std::vector<std::string>{"openbox", "--sm-disable", "--startup", "touch '" + readyFile + "'"},
                    std::vector<std::string>{"DISPLAY=" + display.Name()}, log)
    {
        m_up = WaitUntil([&] { return access(readyFile.c_str(), F_OK) == 0; }, std::chrono::seconds(60));
    }

    bool Up() const { return m_up; }

private:
    ChildProcess m_manager;
    bool m_up = false;
};

} // namespace testsupport
