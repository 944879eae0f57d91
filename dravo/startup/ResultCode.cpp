// The program's exit code.
#include "dravo/startup/ResultCode.h"

namespace {
ResultCode g_programResult; // constructed before main

constexpr int32_t LastDistinctCommandCode = 1023; // 999 + 24, seen as 255
} // namespace

ResultCode& ProgramResult() { return g_programResult; }

int32_t ProcessExitCode(int32_t code) { return code > LastDistinctCommandCode ? LastDistinctCommandCode : code; }
