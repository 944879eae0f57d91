// A property a target checks beyond the sanitizers' own (a round trip, an invariant): when it
// fails, the target aborts with the text, which libFuzzer and the replay test report as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz property failed: %s\n", what);
        std::abort();
    }
}

// A refusal must say why: the decoder's text for it (any text with empty()) is not empty.
template <class Text>
inline void CheckReason(const Text& reason, const char* refusal)
{
    if (reason.empty()) {
        std::fprintf(stderr, "fuzz property failed: %s without a reason\n", refusal);
        std::abort();
    }
}

// An exception's what() as the reason.
inline void CheckReason(const char* reason, const char* refusal) { CheckReason(std::string_view(reason), refusal); }

} // namespace fuzz
