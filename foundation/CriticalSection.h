// The one lock of the foundation library: an owned Win32 critical section, reentrant on the
// owning thread, and a scoped lock over it.
#pragma once

#include <windows.h>

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();
    // True when the section was entered. Where the system lacks TryEnterCriticalSection this
    // waits like Enter and returns true.
    bool TryEnter();

    // Holds the section from construction to destruction.
    class Guard {
    public:
        explicit Guard(CriticalSection& section) : section_(section) { section_.Enter(); }
        ~Guard() { section_.Leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CriticalSection& section_;
    };

private:
    CRITICAL_SECTION* section_; // heap-allocated, owned, initialised for the object's whole life
};
