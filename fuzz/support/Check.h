// A property a target checks beyond the sanitizers' own (a round trip, an invariant): when it
// fails, the target aborts with the text, which libFuzzer and the replay test report as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz property failed: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
