// The three program-wide shutdown events and the console control handler that sets them. Once
// set, an event stays set.
#pragma once

#include "foundation/KvLibEvent.h"

// Manual-reset, created on first use (main creates all three before any other thread starts).
KvLib::Event GetUserShutdownEvent();
KvLib::Event GetFailureShutdownEvent();
KvLib::Event GetShutdownEvent();

// Sets the shutdown event, then the user-shutdown (or failure-shutdown) event.
void SignalUserShutdown();
void SignalFailureShutdown();

// Ctrl-C, Ctrl-Break (closing the console too), abort and terminate: ignored while the local
// shell is active; otherwise one warning, a user shutdown and a cancelled line input.
void ConsoleCtrlHandler(int signalNumber);
// Installs ConsoleCtrlHandler for SIGINT, SIGBREAK, SIGABRT and SIGTERM.
void InstallSignalHandlers();
