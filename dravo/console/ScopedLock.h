// The front end's scoped lock: the interpreter holds one on a transfer queue while it asks about
// or changes the queue's entries.
#pragma once

#include "foundation/CriticalSection.h"

// Enters a critical section for its lifetime; owns nothing, so the section must outlive it.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : m_section(&section)
    {
        m_section->Enter();
        m_locked = true;
    }
    ~ScopedLock()
    {
        if (m_locked)
            m_section->Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* m_section;
    bool m_locked = false; // the section was entered and is left by the destructor
};
