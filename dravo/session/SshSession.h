// One SSH session of dravo: connects (directly or through the proxy), verifies the host key,
// authenticates, opens the SFTP channel and runs the wait loop until the session ends; prints the
// closing line and records the exit code of that ending (101 connection failed, 102 host key not
// verifiable, 103 authentication cancelled or no method left, 100 any other error).
#pragma once

#include "dravo/startup/ProgramParameters.h"

// applicationVersion: the name and version the client's identification line carries.
void RunSshSession(ProgramParameters& settings, const widestring& applicationVersion);
