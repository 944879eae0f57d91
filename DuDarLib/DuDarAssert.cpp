/*
 * Keeps one process-wide assertion handler in an atomic pointer and passes each failed check to
 * it.
 */
#include "DuDarLib/DuDarAssert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<DuDarAssertHandler> g_handler{nullptr};

} // namespace

DuDarAssertHandler SetDuDarAssertHandler(DuDarAssertHandler handler) { return g_handler.exchange(handler); }

void DuDarAssertionFailed(const char* condition, const char* sourceFile, unsigned int line)
{
    if (const DuDarAssertHandler handler = g_handler.load())
        handler(condition, sourceFile, line);
    // Reached with no handler installed, or when one returns; the abort keeps the [[noreturn]]
    // promise.
    std::fprintf(stderr, "Assertion failed in source file '%s', line %u:\n%s\n", sourceFile, line, condition);
    std::abort();
}
