// The objects a wait can wait on, and the one lock under which their states change.
//
// A waitable object is signalled either by the layer (events, mutexes, threads change their state
// and wake the waiters registered on them) or through a pollable file descriptor (sockets, console
// input): such an object names the fd and the poll events it cares about, the wait polls that fd
// together with its own wake fd and reports the readiness back to the object, which then updates
// its state. Every state change and every test of a wait happens under WaitLock(), so a wait on
// several objects sees and takes them atomically.
#pragma once

#include "kernel_object.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The lock of all waitable states. Never destroyed, so objects may change state during exit.
std::mutex& WaitLock();

// A function a wait runs once before it blocks, outside the wait lock (the console draws what is
// pending there, so the screen is up to date while the thread sleeps). Null: none. Any thread;
// returns the hook it replaces.
using BlockingWaitHook = void (*)();
BlockingWaitHook SetBlockingWaitHook(BlockingWaitHook hook);
void RunBlockingWaitHook();

// A waiting thread: its wake fd becomes readable when an object it waits on may have been signalled.
struct Waiter {
    int wakeFd;
};

struct PollTarget {
    int fd = -1;     // -1: the object is signalled by the layer only
    short events = 0; // poll(2) events
};

class Waitable : public KernelObject {
public:
    // All members below are called with WaitLock() held.

    // Whether a wait by the given thread would be satisfied now.
    virtual bool IsSignalled(DWORD threadId) const = 0;
    // Takes the object for a satisfied wait (an auto-reset event resets, a mutex becomes owned);
    // true when the object was abandoned.
    virtual bool Acquire(DWORD threadId) { static_cast<void>(threadId); return false; }
    // The fd whose readiness may signal this object; asked again before every poll. The fd must stay
    // open while the object lives (a wait that finds it closed fails with ERROR_INVALID_HANDLE).
    virtual PollTarget PollFd() const { return {}; }
    // The poll found the fd of PollFd() ready with these revents.
    virtual void OnPollReady(short revents) { static_cast<void>(revents); }

    void AddWaiter(Waiter* waiter);
    void RemoveWaiter(Waiter* waiter);

protected:
    // Wakes every thread waiting on this object; call after the state may have become signalled.
    void WakeWaiters();

private:
    std::vector<Waiter*> m_waiters;
};

struct WaitOutcome {
    enum Kind { Taken, Abandoned, TimedOut, Failed } kind;
    std::size_t index; // of the object taken (any), or of the first abandoned one (all)
};

// The wait behind WaitForMultipleObjects, on any number of objects (a wait-all names each object
// once); Failed leaves the last error set. Not to be called with WaitLock() held.
WaitOutcome WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD milliseconds);

} // namespace platform
