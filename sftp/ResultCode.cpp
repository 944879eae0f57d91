/*
 * Keeps one code behind a lock; SetFirst takes no lock itself but goes through Get and Set.
 */
#include "sftp/ResultCode.h"

int32_t ResultCode::Get() const
{
    CriticalSection::Guard guard(m_lock);
    return m_code;
}

int32_t ResultCode::Set(int32_t code)
{
    CriticalSection::Guard guard(m_lock);
    m_code = code;
    return code;
}

bool ResultCode::SetFirst(int32_t code)
{
    if (Get() != 0)
        return false;
    Set(code);
    return true;
}
