// The posted-message queue of the user-interface thread, its loops and the thread's hooks. Windows all
// belong to that one thread; other threads may post to it, and their messages wake its wait.
#include "window/window_queue.h"

#include "window/window_application.h"
#include "window/window_input.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace platform::window {
namespace {

// Feeds the message loops from two lists and a quit flag. Append stamps a message and wakes Qt's
// dispatcher; TakeMessage looks through the posted messages, then the input, then the flag;
// Removed does the pointer routing, key states and hooks for what was taken. Timers join in by
// posting WM_TIMER. The lock covers the queue alone: hooks, timers and key states have none and
// belong to the user-interface thread.
struct Queue {
    std::mutex lock;          // guards everything below
    std::deque<MSG> messages;
    std::deque<MSG> input;    // keyboard messages, taken after the posted ones
    DWORD stamp = 0;
    bool quit = false;
    int quitCode = 0;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

// Known outside by its procedure: the address serves as the HHOOK.
struct Hook {
    int kind;
    HOOKPROC procedure;
};
std::vector<Hook>& Hooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

// Ordered by window and then by id, so the same id on two windows means two timers.
struct TimerKey {
    HWND window;
    UINT_PTR id;
    bool operator<(const TimerKey& other) const
    {
        return window != other.window ? window < other.window : id < other.id;
    }
};
// The map owns its timers through plain pointers, so whoever erases an entry deletes the timer
// first.
std::map<TimerKey, QTimer*>& Timers()
{
    static std::map<TimerKey, QTimer*> timers;
    return timers;
}

// Indexed by virtual key. The high bit makes the SHORT negative, which is how callers test for a
// key held down.
SHORT g_keyStates[256];
constexpr LPARAM kRightShiftScanCode = 0x36;

// Down sets the high bit; each press flips the toggle bit (Caps Lock and the like).
void SetKeyState(BYTE key, bool down)
{
    // From 0, a press gives 0x8001, the release 0x0001, the next press 0x8000 and its release 0
    // again.
    const SHORT toggle = static_cast<SHORT>(g_keyStates[key] & 1);
    g_keyStates[key] = static_cast<SHORT>(down ? (0x8000 | (toggle ^ 1)) : toggle);
}

// A null window matches messages of any window, and a range of 0 to 0 any message; otherwise both
// ends of the range count.
bool Matches(const MSG& message, HWND window, UINT first, UINT last)
{
    if (window && message.hwnd != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return message.message >= first && message.message <= last;
}

// Takes (or with remove false, copies) the first matching message.
bool TakeMessage(MSG& out, HWND window, UINT first, UINT last, bool remove)
{
    Queue& queue = TheQueue();
    // Held until the function returns. The mutex is not recursive, so nothing called from here may
    // post a message.
    std::lock_guard guard(queue.lock);
    const auto posted = std::find_if(queue.messages.begin(), queue.messages.end(),
                                     [&](const MSG& message) { return Matches(message, window, first, last); });
    if (posted != queue.messages.end()) {
        out = *posted;
        if (remove)
            queue.messages.erase(posted);
        return true;
    }
    // A key or a turn of the wheel goes to the window that has the focus when it is taken (the focus may
    // have moved since).
    const HWND focus = GetFocus();
    // Works on a copy: the filter sees the focus window as the target, while the queued message
    // keeps its own until it is taken.
    auto addressed = [focus](MSG message) {
        if (focus && ((message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) || message.message == WM_MOUSEWHEEL))
            message.hwnd = focus;
        return message;
    };
    const auto input = std::find_if(queue.input.begin(), queue.input.end(),
                                    [&](const MSG& message) { return Matches(addressed(message), window, first, last); });
    if (input != queue.input.end()) {
        out = addressed(*input);
        if (remove)
            queue.input.erase(input);
        return true;
    }
    // Reached when neither list has a match, so messages that match come out before WM_QUIT. The
    // filters do not hold WM_QUIT back.
    if (!queue.quit)
        return false;
    out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, 0, {}};
    if (remove)
        queue.quit = false;
    return true;
}

void CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam)
{
    // A copy, since a hook may add or remove hooks while it runs, which would invalidate the
    // iterators.
    const std::vector<Hook> hooks = Hooks();
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
        if (hook->kind == kind)
            hook->procedure(code, wParam, lParam);
}

// The key state follows the key as it leaves the queue, also when a hook then turns its message into
// another (a modeless dialog's keys become WM_NULL once its IsDialogMessage handled them).
void Removed(MSG& message)
{
    RoutePointerMessage(message);
    // The key state follows each key as it is taken, also one a hook deals with itself.
    NoteKeyMessage(message);
    CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&message));
}

// Appends the message to one of the queue's lists and wakes the loop.
DWORD Append(const MSG& message, std::deque<MSG> Queue::*list)
{
    Queue& queue = TheQueue();
    DWORD stamp;
    {
        // Counting and appending under one lock keeps the stamps in queue order. The stamp
        // replaces the caller's time and is a counter, not a clock; TranslateKey finds a key's
        // text by it.
        std::lock_guard guard(queue.lock);
        stamp = ++queue.stamp;
        (queue.*list).push_back(message);
        (queue.*list).back().time = stamp;
    }
    // Outside the lock, so the woken thread does not run into it. Before the application exists
    // there is no loop to wake.
    if (auto* dispatcher = QApplication::instance() ? QAbstractEventDispatcher::instance(QApplication::instance()->thread()) : nullptr)
        dispatcher->wakeUp();
    return stamp;
}

} // namespace

DWORD PostToQueue(const MSG& message)
{
    return Append(message, &Queue::messages);
}

DWORD PostInput(const MSG& message)
{
    return Append(message, &Queue::input);
}

// Keeps the time the message came with and wakes nothing, unlike Append.
void PostToQueueFront(const MSG& message)
{
    Queue& queue = TheQueue();
    std::lock_guard guard(queue.lock);
    queue.messages.push_front(message);
}

void ForgetWindowMessages(HWND window)
{
    {
        Queue& queue = TheQueue();
        std::lock_guard guard(queue.lock);
        std::erase_if(queue.messages, [&](const MSG& message) { return message.hwnd == window; });
        std::erase_if(queue.input, [&](const MSG& message) { return message.hwnd == window; });
    }
    auto& timers = Timers();
    // A timer left behind would go on posting WM_TIMER to the dead handle.
    for (auto timer = timers.begin(); timer != timers.end();) {
        if (timer->first.window == window) {
            delete timer->second;
            timer = timers.erase(timer);
        } else {
            ++timer;
        }
    }
}

void NoteKeyMessage(const MSG& message)
{
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    if (!down && message.message != WM_KEYUP && message.message != WM_SYSKEYUP)
        return;
    const BYTE key = static_cast<BYTE>(message.wParam & 0xFF);
    // The general code is set as well as the sided one below: scan code 0x36 in bits 16 to 23 of a
    // VK_SHIFT message marks VK_SHIFT and VK_RSHIFT.
    SetKeyState(key, down);
    // The left and right Shift, Ctrl and Alt keys are kept apart too.
    const bool extended = (message.lParam >> 24) & 1;
    if (key == VK_SHIFT)
        SetKeyState(((message.lParam >> 16) & 0xFF) == kRightShiftScanCode ? VK_RSHIFT : VK_LSHIFT, down);
    else if (key == VK_CONTROL)
        SetKeyState(extended ? VK_RCONTROL : VK_LCONTROL, down);
    else if (key == VK_MENU)
        SetKeyState(extended ? VK_RMENU : VK_LMENU, down);
}

} // namespace platform::window

using namespace platform::window;

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed: the message is queued, and DispatchMessageA answers 0 for it.
    if (hWnd && !FindWindowObject(hWnd))
        return FALSE;
    PostToQueue(MSG{hWnd, Msg, wParam, lParam, 0, {}});
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode)
{
    Queue& queue = TheQueue();
    std::lock_guard guard(queue.lock);
    // A flag rather than a queued message: a second call before WM_QUIT is taken just replaces the
    // exit code.
    queue.quit = true;
    queue.quitCode = nExitCode;
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    EnsureApplication();
    // Lets Qt deliver its waiting events first, so that the messages they cause can be found at
    // once.
    QApplication::processEvents();
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (!TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
        return FALSE;
    // A message merely looked at changes no key state and runs no hook; that waits until it is
    // removed.
    if (remove)
        Removed(*lpMsg);
    return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg || (hWnd && !FindWindowObject(hWnd)))
        return platform::Fail(ERROR_INVALID_PARAMETER, -1);
    EnsureApplication();
    QApplication::processEvents();
    // Sleeps until Qt has an event or Append wakes the dispatcher, then looks again, as the wake
    // may have been for a message the filter rejects.
    while (!TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Removed(*lpMsg);
    // Read after the hooks have run, so a message they changed counts as changed.
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    const KeyTranslation typed = TranslateKey(*lpMsg);
    // Backwards, because each one goes to the very front: for the bytes A, B, first B and then A
    // is pushed, and A is taken first. The BYTE cast keeps a byte such as 0xE9 from being
    // sign-extended in the WPARAM.
    for (auto unit = typed.ansi.rbegin(); unit != typed.ansi.rend(); ++unit)
        PostToQueueFront(MSG{lpMsg->hwnd, typed.message, static_cast<BYTE>(*unit), lpMsg->lParam, lpMsg->time, {}});
    return typed.ansi.empty() ? FALSE : TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return platform::Fail(ERROR_INVALID_PARAMETER, LRESULT{0});
    // The lParam carries the procedure given to SetTimer; with one, the window's own procedure is
    // not called.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        return 0;
    }
    return lpMsg->hwnd ? SendDispatched(*lpMsg) : 0;
}

SHORT WINAPI GetKeyState(int nVirtKey)
{
    return g_keyStates[static_cast<BYTE>(nVirtKey & 0xFF)];
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (!hWnd || !FindWindowObject(hWnd))
        return hWnd ? 0 : platform::Fail(ERROR_INVALID_WINDOW_HANDLE, UINT_PTR{0});
    EnsureApplication();
    QTimer*& timer = Timers()[TimerKey{hWnd, nIDEvent}];
    if (!timer)
        timer = new QTimer();
    // Setting an existing id again reuses its timer; without this the old connection would post a
    // second WM_TIMER at each timeout.
    timer->disconnect();
    QObject::connect(timer, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc] {
        PostToQueue(MSG{hWnd, WM_TIMER, nIDEvent, reinterpret_cast<LPARAM>(lpTimerFunc), 0, {}});
    });
    // Shorter periods are raised to 10 ms, so 0 does not flood the queue.
    timer->start(static_cast<int>(std::max<UINT>(uElapse, 10)));
    return nIDEvent;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    auto& timers = Timers();
    const auto found = timers.find(TimerKey{hWnd, uIDEvent});
    if (found == timers.end())
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // A WM_TIMER already posted stays in the queue and is still dispatched.
    delete found->second;
    timers.erase(found);
    return TRUE;
}

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD)
{
    if ((idHook != WH_MSGFILTER && idHook != WH_GETMESSAGE) || !lpfn)
        return platform::Fail(ERROR_INVALID_PARAMETER, HHOOK{nullptr});
    auto& hooks = Hooks();
    hooks.push_back(Hook{idHook, lpfn});
    return reinterpret_cast<HHOOK>(lpfn);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk)
{
    auto& hooks = Hooks();
    const auto found = std::find_if(hooks.begin(), hooks.end(),
                                    [&](const Hook& hook) { return reinterpret_cast<HHOOK>(hook.procedure) == hhk; });
    if (found == hooks.end())
        return platform::Fail(ERROR_INVALID_HOOK_HANDLE);
    hooks.erase(found);
    return TRUE;
}

// Hooks are called newest first by the layer itself, each one in turn, so passing on does nothing more.
LRESULT WINAPI CallNextHookEx(HHOOK, int, WPARAM, LPARAM)
{
    return 0;
}

BOOL WINAPI CallMsgFilterA(LPMSG lpMsg, int nCode)
{
    // Unlike CallHooks, this stops at the first hook that answers nonzero, which tells the caller
    // the message was dealt with.
    const std::vector<Hook> hooks = Hooks();
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
        if (hook->kind == WH_MSGFILTER && hook->procedure(nCode, 0, reinterpret_cast<LPARAM>(lpMsg)))
            return TRUE;
    return FALSE;
}
