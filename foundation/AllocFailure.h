// The failure word shared, as a virtual base, by the holders of secrets: 0 while every
// allocation succeeded, else the size of the first one that failed. Operations stop with
// "Allocation failed" once it is set.
#pragma once

#include <windows.h>

class AllocFailure {
public:
    DWORD m_allocFailure = 0;

protected:
    // Keeps the first failure; true when failed is 0.
    bool RecordAllocation(DWORD failed)
    {
        if (failed != 0 && m_allocFailure == 0)
            m_allocFailure = failed;
        return failed == 0;
    }
};
