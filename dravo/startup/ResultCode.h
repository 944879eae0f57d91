// The program's exit code: one holder, of the engine's result-code class; the first code stored
// wins, except that main overwrites it.
#pragma once

#include "sftp/ResultCode.h"

// The program-wide exit code, constructed before main.
ResultCode& ProgramResult();

// What main returns for the code. The parent process sees the low 8 bits of it: the failures of
// the first 24 commands of a list (1000 to 1023) arrive as 232 to 255, and every later command's
// failure as 255 too (1023), so that a failed list never reads as success or as another stage's
// code.
int32_t ProcessExitCode(int32_t code);
