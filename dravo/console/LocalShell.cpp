// The local shell record.
#include "dravo/console/LocalShell.h"

namespace {
// Constructed before main runs.
LocalShell g_localShell;
} // namespace

// Follows one child process from Begin through SetChild to End, and answers from that whether it
// counts as active.
LocalShell& LocalShell::Instance() { return g_localShell; }

LocalShell::~LocalShell() { End(); }

void LocalShell::Begin()
{
    CriticalSection::Guard guard(m_lock);
    // Set before any handle exists, so a signal that arrives while the child is being started
    // already counts as its own.
    m_running = true;
}

void LocalShell::SetChild(HANDLE process, HANDLE thread)
{
    CriticalSection::Guard guard(m_lock);
    m_process = process;
    m_thread = thread;
}

void LocalShell::End()
{
    CriticalSection::Guard guard(m_lock);
    if (m_process != nullptr) {
        TerminateProcess(m_process, 0);
        CloseHandle(m_process);
    }
    if (m_thread != nullptr)
        CloseHandle(m_thread);
    // Cleared so that a second End, such as the destructor's, does not close the handles again.
    m_process = nullptr;
    m_thread = nullptr;
    m_running = false;
    m_endTime = DateTime::Now(false);
}

bool LocalShell::IsActive() const { return IsActiveAt(DateTime::Now(false)); }

bool LocalShell::IsActiveAt(DateTime now) const
{
    CriticalSection::Guard guard(m_lock);
    if (m_running)
        return true;
    // 1999 ms after the end still counts, 2000 no longer does; a clock set back gives a negative
    // value, which counts too.
    const int64_t elapsedMs = (now.Microseconds() - m_endTime.Microseconds()) / 1000;
    return elapsedMs < AfterEndMs;
}

DateTime LocalShell::EndTime() const
{
    CriticalSection::Guard guard(m_lock);
    return m_endTime;
}
