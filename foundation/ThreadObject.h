// The base of every worker thread: a reference-counted object whose running thread holds one
// reference of its own, with a manual-reset event that is set when the thread has finished.
#pragma once

#include "foundation/CriticalSection.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <string>

// Raised when a thread object cannot be made or started.
class ThreadErr : public std::exception {
public:
    explicit ThreadErr(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

class ThreadObject {
public:
    // Creates the stopped event (manual reset, not set); raises ThreadErr when that fails.
    ThreadObject();
    virtual ~ThreadObject();
    ThreadObject(const ThreadObject&) = delete;
    ThreadObject& operator=(const ThreadObject&) = delete;

    // Derived classes implement it as StartThreadImpl(this).
    virtual void Start() = 0;

    void AddRef();
    // Deletes the object when this was the last reference.
    void Release();

    bool IsRunning() const { return running_; }
    // Not set while a run is under way; set once the thread of the latest run has finished.
    // Owners wait on it; it belongs to the object.
    HANDLE StoppedEvent() const { return stopped_; }

    // The thread procedure: its argument is the thread object.
    static unsigned __stdcall ThreadProc(void* threadObject);

protected:
    // Called on the starting thread just before the thread is created; an exception from it
    // passes to the caller of Start and nothing is started.
    virtual void OnStart() {}
    // The thread's body; exceptions leaving it are dropped.
    virtual void Run() = 0;
    // Called on the thread after Run; exceptions leaving it are dropped.
    virtual void OnExit() {}

private:
    friend void StartThreadImpl(ThreadObject* thread);

    LONG references_ = 0;              // changed only by interlocked operations
    std::atomic<bool> running_{false}; // from a successful start until the body has finished
    HANDLE stopped_;                   // manual-reset; reset by each start, set when the thread ends
    CriticalSection startLock_;        // makes a start and the end of a run exclude each other
};

// Starts thread on a new thread that holds a reference to it. Raises ThreadErr when it is
// already running or the thread cannot be created; the object is then left as it was.
void StartThreadImpl(ThreadObject* thread);
