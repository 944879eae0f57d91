// The containers' assertion hook. DuDarLib sits below the foundation, so a failed check here calls
// the handler installed with SetDuDarAssertHandler (the foundation installs its assertion handler
// in every program that links it); with none installed the check is written to stderr and the
// process aborts. Checks stay active in every build.
#pragma once

// condition: the checked text; sourceFile: __FILE__ of the check; line: __LINE__. Never returns.
using DuDarAssertHandler = void (*)(const char* condition, const char* sourceFile, unsigned int line);

// Installs handler for every later failed check; returns the one it replaces (null: none).
DuDarAssertHandler SetDuDarAssertHandler(DuDarAssertHandler handler);

// Passes the failed check to the installed handler.
[[noreturn]] void DuDarAssertionFailed(const char* condition, const char* sourceFile, unsigned int line);

#define DUDAR_ASSERT(cond)                                        \
    do {                                                          \
        if (!(cond))                                              \
            ::DuDarAssertionFailed(#cond, __FILE__, __LINE__);    \
    } while (0)
