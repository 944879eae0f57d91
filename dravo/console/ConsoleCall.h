// A console call's result: a failure raises KvLib::ConsoleException naming the call.
#pragma once

#include "foundation/KvLibExceptions.h"

namespace ConsoleInternals {

class ConsoleCall : public KvLib::Win32Result {
public:
    void Check(BOOL succeeded, const char16_t* functionName)
    {
        Conclude<KvLib::ConsoleException>(!succeeded, functionName);
    }
};

} // namespace ConsoleInternals
