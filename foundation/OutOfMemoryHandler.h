// The out-of-memory handler installed at the start of main: a failed allocation raises
// OutOfMemory ("bad allocation") instead of returning nothing.
#pragma once

#include <new>

class OutOfMemory : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

void InstallOutOfMemoryHandler();
