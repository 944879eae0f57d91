// The process-wide console: screen buffers, the active one, the input queue, modes, title, and the
// terminal that shows it. Every console call works on it under its one lock; a renderer brings the
// terminal up to date shortly after a change, before a console read, and at exit.
#pragma once

#include "console/renderer.h"
#include "console/screen_buffer.h"
#include "console/terminal.h"
#include "kernel/file_object.h"
#include "kernel/waitable.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::console {

// The console input handle's object: a queue of records, signalled while it is not empty. It is a
// file object on the null device, so the file calls see a character device and never reach the
// terminal.
class ConsoleInput : public Waitable, public FileObject {
public:
    explicit ConsoleInput(Descriptor nullDevice);
    const char* KindName() const override { return "console input"; }
    bool IsSignalled(DWORD) const override { return !m_records.empty(); } // WaitLock() held

    void Push(const INPUT_RECORD* records, DWORD count);
    // Copies up to `count` records out, removing them when `remove`; returns how many.
    DWORD Take(INPUT_RECORD* records, DWORD count, bool remove);
    DWORD Count() const;
    void Clear();

private:
    std::deque<INPUT_RECORD> m_records; // guarded by WaitLock()
};

// A console output handle's object: one screen buffer.
class ConsoleOutput final : public FileObject {
public:
    ConsoleOutput(Descriptor nullDevice, std::shared_ptr<ScreenBuffer> buffer);
    const char* KindName() const override { return "console output"; }
    const std::shared_ptr<ScreenBuffer> buffer;
};

enum class RenderStyle { FullScreen, Inline };

struct Console {
    std::recursive_mutex lock;
    std::condition_variable_any changed; // the render thread waits on it

    std::shared_ptr<ScreenBuffer> initial; // the buffer of the standard output handles
    std::shared_ptr<ScreenBuffer> active;
    std::vector<std::weak_ptr<ScreenBuffer>> buffers; // every buffer made, the two above too
    std::shared_ptr<ConsoleInput> input = std::make_shared<ConsoleInput>(Descriptor());
    DWORD inputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    std::u16string title;
    bool titleChanged = false;
    DWORD bells = 0;
    bool dirty = false;
    COORD terminalSize{80, 25};

    // The terminal, once attached: output and input descriptors (-1 when not a terminal).
    int outputFd = -1;
    int inputFd = -1;
    std::unique_ptr<Renderer> renderer;
    RawMode rawMode;
    bool overlaid = false; // a message box is on the terminal: changes are drawn after it
    bool ended = false;
};

// The console, made on first use without a terminal.
Console& TheConsole();
// Attaches the terminal on descriptors 0 and 1 where they are terminals (once); true when one is.
bool AttachTerminal();
// Which renderer a program gets: full screen for the programs that own the whole screen.
RenderStyle RenderStyleOf(std::u16string_view programPath);

// With the console lock held: something shown changed.
void MarkChanged(Console& console);
// With the console lock held: draws now when something changed (not while a child process has the
// terminal).
void RenderNow(Console& console);
// Draws, gives the terminal back and stops rendering; safe to call more than once.
void EndConsole();
// With the console lock held, the terminal taken: a fatal signal gives it back as it is held now.
void KeepRestoreReady(const Console& console);

// New handles on the console's objects; null with the last error set.
HANDLE NewOutputHandle(std::shared_ptr<ScreenBuffer> buffer);
HANDLE NewInputHandle();
// The objects behind handles; null with ERROR_INVALID_HANDLE.
std::shared_ptr<ScreenBuffer> OutputBuffer(HANDLE handle);
std::shared_ptr<ConsoleInput> InputQueue(HANDLE handle);

// With the console lock held: a buffer made by a program, kept track of for terminal resizes.
void AddBuffer(Console& console, std::shared_ptr<ScreenBuffer> buffer);
// The terminal now has `size`, the largest window: the active buffer is fitted around it (its
// window is the terminal), every other buffer's window shrunk to fit in it, and a size record
// queued when the input mode asks for window input.
void ResizeTerminal(COORD size);
// A terminal resize, read from the terminal.
void OnTerminalResized();

} // namespace platform::console
