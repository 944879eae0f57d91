// The SSH session of one run of the program: connects, verifies the host, authenticates and runs
// the SFTP session; returns when the session has ended, its outcome in the program's exit code.
#pragma once

#include "dravo/ProgramParameters.h"

void RunSession(ProgramParameters& params);
