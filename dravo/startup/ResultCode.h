// The program's exit code: one holder, of the engine's result-code class; the first code stored
// wins, except that main overwrites it.
#pragma once

#include "sftp/ResultCode.h"

// The program-wide exit code, constructed before main.
ResultCode& ProgramResult();
