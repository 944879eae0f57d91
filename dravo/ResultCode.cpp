// The program's exit code under its lock.
#include "dravo/ResultCode.h"

#include "dravo/console/PathHelpers.h"

int32_t ResultCode::Get()
{
    ScopedLock lock(m_lock);
    return m_code;
}

void ResultCode::Set(int32_t code)
{
    ScopedLock lock(m_lock);
    m_code = code;
}

void ResultCode::SetFirst(int32_t code)
{
    ScopedLock lock(m_lock);
    if (m_code == 0)
        m_code = code;
}

namespace {
ResultCode g_programResult; // constructed before main
} // namespace

ResultCode& ProgramResult() { return g_programResult; }
