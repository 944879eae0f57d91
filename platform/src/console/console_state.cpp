// The console object, its handles, and the terminal attachment with its render thread.
#include "console/console_state.h"

#include "console/cell_text.h"
#include "console/child_terminal.h"
#include "console/console_message_box.h"
#include "console/control_events.h"
#include "console/fatal_signals.h"
#include "console/input_reader.h"
#include "kernel/fail.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace platform::console {
namespace {

constexpr COORD kDefaultWindow{80, 25};
// The first buffer is thus 80 columns by 300 rows, seen through a window of 25 rows, until a
// terminal is attached and it is fitted to that.
constexpr SHORT kDefaultBufferRows = 300;
// How long the render thread lets changes gather before it draws them together.
constexpr auto kRenderDelay = std::chrono::milliseconds(10);

// The programs that draw over the whole screen; every other program renders inline.
constexpr std::u16string_view kFullScreenPrograms[] = {u"wembic", u"gorvat"};

Descriptor OpenNullDevice() { return Descriptor(open("/dev/null", O_RDWR | O_CLOEXEC)); }

std::u16string ModulePath()
{
    char16_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut off. It is then treated as empty, which selects
    // the inline renderer.
    return std::u16string(path, length < MAX_PATH ? length : 0);
}

void RenderLoop(Console& console)
{
    std::unique_lock guard(console.lock);
    while (!console.ended) {
        // The condition is tested before sleeping, so a change marked before the thread got here
        // is not missed.
        console.changed.wait(guard, [&] { return console.dirty || console.ended; });
        if (console.ended)
            break;
        // The lock is free during the delay, so console calls go on and a burst of them ends up in
        // one draw. RenderNow checks `ended` and `dirty` again, as both may have changed
        // meanwhile.
        guard.unlock();
        std::this_thread::sleep_for(kRenderDelay);
        guard.lock();
        RenderNow(console);
    }
}

// Before a wait blocks: what is pending is drawn, unless a console call holds the lock (the
// render thread then draws it shortly after).
void RenderBeforeBlockingWait()
{
    Console& console = TheConsole();
    // Only tries the lock, so a thread about to block is not held up by another thread's console
    // call.
    std::unique_lock guard(console.lock, std::try_to_lock);
    if (guard.owns_lock())
        RenderNow(console);
}

void ApplyRenderStyle(Console& console)
{
    const char* forced = std::getenv("SUITE_CONSOLE_RENDERER");
    RenderStyle style = RenderStyleOf(ModulePath());
    // When the variable is set, it overrides the program's name; every value but "full" means
    // inline.
    if (forced != nullptr)
        style = std::string_view(forced) == "full" ? RenderStyle::FullScreen : RenderStyle::Inline;
    console.renderer = style == RenderStyle::FullScreen ? MakeFullScreenRenderer() : MakeInlineRenderer();
}

} // namespace

ConsoleInput::ConsoleInput(Descriptor nullDevice)
    : FileObject(nullDevice.Valid() ? std::move(nullDevice) : OpenNullDevice(), FILE_GENERIC_READ | FILE_GENERIC_WRITE)
{
}

void ConsoleInput::Push(const INPUT_RECORD* records, DWORD count)
{
    // Waiters are woken with the wait lock still held, the same lock under which IsSignalled looks
    // at the queue.
    std::lock_guard guard(WaitLock());
    m_records.insert(m_records.end(), records, records + count);
    WakeWaiters();
}

DWORD ConsoleInput::Take(INPUT_RECORD* records, DWORD count, bool remove)
{
    std::lock_guard guard(WaitLock());
    // Never waits: an empty queue gives 0, and a `count` above the queue's length gives what there
    // is.
    const DWORD taken = DWORD(std::min<std::size_t>(count, m_records.size()));
    std::copy_n(m_records.begin(), taken, records);
    if (remove)
        m_records.erase(m_records.begin(), m_records.begin() + taken);
    return taken;
}

DWORD ConsoleInput::Count() const
{
    std::lock_guard guard(WaitLock());
    return DWORD(m_records.size());
}

void ConsoleInput::Clear()
{
    std::lock_guard guard(WaitLock());
    m_records.clear();
}

ConsoleOutput::ConsoleOutput(Descriptor nullDevice, std::shared_ptr<ScreenBuffer> screen)
    : FileObject(std::move(nullDevice), FILE_GENERIC_READ | FILE_GENERIC_WRITE), buffer(std::move(screen))
{
}

Console& TheConsole()
{
    // The static's initialiser runs once even when several threads make the first call.
    static Console* console = [] {
        auto* made = new Console; // never destroyed: used during exit
        made->initial = std::make_shared<ScreenBuffer>(COORD{kDefaultWindow.X, kDefaultBufferRows}, kDefaultWindow);
        made->active = made->initial;
        made->buffers.push_back(made->initial);
        return made;
    }();
    return *console;
}

RenderStyle RenderStyleOf(std::u16string_view programPath)
{
    // Both separators are accepted, so C:\tools\wembic.exe gives "wembic" and the full-screen
    // style. The comparison is exact, including case.
    const std::size_t slash = programPath.find_last_of(u"/\\");
    std::u16string_view name = slash == std::u16string_view::npos ? programPath : programPath.substr(slash + 1);
    if (name.size() > 4 && name.substr(name.size() - 4) == u".exe")
        name.remove_suffix(4);
    for (std::u16string_view program : kFullScreenPrograms)
        if (name == program)
            return RenderStyle::FullScreen;
    return RenderStyle::Inline;
}

bool AttachTerminal()
{
    // The work runs on the first call only; later calls return its result.
    static const bool attached = [] {
        const bool output = IsTerminal(1);
        const bool input = IsTerminal(0);
        if (!output && !input)
            return false;
        Console& console = TheConsole();
        StartControlEvents();
        std::lock_guard guard(console.lock);
        if (output) {
            // A private duplicate, numbered 3 or higher, still reaches the terminal if descriptor
            // 1 is later closed or redirected.
            console.outputFd = fcntl(1, F_DUPFD_CLOEXEC, 3);
            console.terminalSize = TerminalSize(console.outputFd);
            console.initial->FitTerminal(console.terminalSize); // also narrower than the default window
            ApplyRenderStyle(console);
            std::string out;
            console.renderer->Begin(out);
            WriteAll(console.outputFd, out);
            // Set before the thread starts, so its first wait returns at once and the first draw
            // needs no notification.
            console.dirty = true;
            // The detached thread may keep its reference because the console is never destroyed.
            std::thread(RenderLoop, std::ref(console)).detach();
            SetBlockingWaitHook(RenderBeforeBlockingWait);
        }
        // inputFd stays -1 when raw mode cannot be entered, and the console then counts as having
        // no terminal input.
        if (input && console.rawMode.Enter(0)) {
            console.inputFd = 0;
            StartInputReader(console.inputFd);
        }
        InstallFatalSignalRestore();
        KeepRestoreReady(console);
        InstallConsoleMessageBox();
        // Normal and quick exit run separate handler lists, so both are registered.
        std::atexit(EndConsole);
        std::at_quick_exit(EndConsole); // ExitThread on the main thread
        return true;
    }();
    return attached;
}

void MarkChanged(Console& console)
{
    if (console.dirty)
        return; // the render thread has been told, or is drawing and looks again
    console.dirty = true;
    console.changed.notify_all();
}

void RenderNow(Console& console)
{
    // `dirty` is left set on these returns, so a change made meanwhile is still pending when
    // drawing is possible again.
    if (console.renderer == nullptr || console.ended || !console.dirty || console.overlaid || TerminalSuspended())
        return; // while a box or a child has the terminal, changes wait for it to come back
    console.dirty = false;
    std::string out;
    if (console.titleChanged) {
        out += TitleSequence(console.title);
        console.titleChanged = false;
    }
    for (; console.bells > 0; --console.bells)
        out += '\a';
    // Title, bells and cells are collected in one string and go out in a single WriteAll.
    console.renderer->Draw(*console.active, console.terminalSize, out);
    WriteAll(console.outputFd, out);
}

void EndConsole()
{
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    if (console.ended)
        return;
    if (console.renderer != nullptr) {
        // The last draw has to happen before `ended` is set, because RenderNow draws nothing after
        // that.
        console.dirty = true;
        RenderNow(console);
        std::string out;
        console.renderer->End(out);
        WriteAll(console.outputFd, out);
    }
    // The modes go back after the renderer's closing output, and the fatal-signal restore is
    // disarmed once there is nothing left for it to undo.
    console.rawMode.Restore();
    DisarmFatalRestore();
    console.ended = true;
    // Wakes the render thread so that it sees `ended` and leaves its loop.
    console.changed.notify_all();
}

void KeepRestoreReady(const Console& console)
{
    // The signal handling gets a copy of the state at this moment, so this must be called again
    // whenever the terminal is taken anew, as ResumeTerminal does.
    const std::string_view leave = console.renderer ? console.renderer->Abandon() : std::string_view();
    ArmFatalRestore(console.outputFd, leave, console.rawMode.Fd(), console.rawMode.Saved());
}

HANDLE NewOutputHandle(std::shared_ptr<ScreenBuffer> buffer)
{
    // Each output handle has its own null device beneath it; when none can be opened, no handle is
    // made.
    Descriptor null = OpenNullDevice();
    if (!null.Valid())
        return Fail(ERROR_TOO_MANY_OPEN_FILES, HANDLE(nullptr));
    auto object = std::make_shared<ConsoleOutput>(std::move(null), std::move(buffer));
    return InsertHandle(std::static_pointer_cast<FileObject>(object));
}

HANDLE NewInputHandle()
{
    return InsertHandle(std::static_pointer_cast<Waitable>(TheConsole().input));
}

std::shared_ptr<ScreenBuffer> OutputBuffer(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = ResolveHandle(handle);
    if (!object || typeid(*object) != typeid(ConsoleOutput)) // the class is final: no cast to search
        return Fail(ERROR_INVALID_HANDLE, std::shared_ptr<ScreenBuffer>());
    // The handle's object holds its buffer for good: sharing the object's ownership keeps the
    // buffer as long, without a second count to step.
    ScreenBuffer* const buffer = static_cast<const ConsoleOutput&>(*object).buffer.get();
    // The raw pointer was read first, because the move leaves `object` empty.
    return std::shared_ptr<ScreenBuffer>(std::move(object), buffer);
}

std::shared_ptr<ConsoleInput> InputQueue(HANDLE handle)
{
    auto input = std::dynamic_pointer_cast<ConsoleInput>(ResolveHandle(handle));
    if (!input)
        SetLastError(ERROR_INVALID_HANDLE);
    return input;
}

void AddBuffer(Console& console, std::shared_ptr<ScreenBuffer> buffer)
{
    // The list holds weak references, so entries of freed buffers are swept out here, on each
    // addition, and do not pile up.
    std::erase_if(console.buffers, [](const std::weak_ptr<ScreenBuffer>& kept) { return kept.expired(); });
    console.buffers.push_back(std::move(buffer));
}

void ResizeTerminal(COORD size)
{
    Console& console = TheConsole();
    INPUT_RECORD record{};
    {
        std::lock_guard guard(console.lock);
        console.terminalSize = size;
        for (const std::weak_ptr<ScreenBuffer>& kept : console.buffers)
            if (const std::shared_ptr<ScreenBuffer> buffer = kept.lock(); buffer && buffer != console.active)
                buffer->ClipWindow(size); // a window never exceeds the largest one
        // Called before the active buffer is fitted, so the renderer can still see the old layout
        // next to the new size.
        if (console.renderer)
            console.renderer->Resizing(*console.active, size);
        console.active->FitTerminal(size); // the renderer sees the new size when it draws
        MarkChanged(console);
        if (!(console.inputMode & ENABLE_WINDOW_INPUT))
            return;
        record.EventType = WINDOW_BUFFER_SIZE_EVENT;
        // The record carries the buffer's size after fitting, which need not equal the terminal's.
        record.Event.WindowBufferSizeEvent.dwSize = console.active->Size();
    }
    // Queued after the block has released its hold on the console lock, since Push takes the
    // queue's own lock and wakes waiting readers.
    console.input->Push(&record, 1);
}

void OnTerminalResized()
{
    Console& console = TheConsole();
    COORD size{};
    {
        std::lock_guard guard(console.lock);
        // Without terminal output there is no size to read, and the buffers stay as they are.
        if (console.outputFd < 0)
            return;
        size = TerminalSize(console.outputFd);
    }
    ResizeTerminal(size);
}

} // namespace platform::console
