// The program's exit code: the first code stored wins, except that main overwrites it.
#pragma once

#include "foundation/CriticalSection.h"

#include <cstdint>

class ResultCode {
public:
    int32_t Get();
    void Set(int32_t code);
    // Stores the code only while none is stored (0).
    void SetFirst(int32_t code);

private:
    CriticalSection m_lock;
    int32_t m_code = 0;
};

// The program-wide exit code.
ResultCode& ProgramResult();
