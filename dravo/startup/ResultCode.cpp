// The program's exit code.
#include "dravo/startup/ResultCode.h"

namespace {
ResultCode g_programResult; // constructed before main
} // namespace

ResultCode& ProgramResult() { return g_programResult; }
