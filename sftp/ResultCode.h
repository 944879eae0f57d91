// A process result code that several threads set: 0 means none yet. The holder makes each read
// and write atomic; callers record a code only while Get returns 0, so the first code wins.
#pragma once

#include "foundation/CriticalSection.h"

#include <cstdint>

class ResultCode {
public:
    int32_t Get() const;
    // Stores any code, 0 included; returns it.
    int32_t Set(int32_t code);
    // The callers' rule: Set only when Get returns 0. True when the code was recorded.
    bool SetFirst(int32_t code);

private:
    mutable CriticalSection m_lock;
    int32_t m_code = 0;
};
