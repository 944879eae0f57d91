// The process-wide state behind every Console object: the standard handles and their types, the
// locks, the events of the output-section handshake, the simulated line of redirected output and
// the input side's history, byte buffer and decoder. Made on first use and never destroyed, so
// threads may still write while the process ends.
#pragma once

#include "dravo/console/RedirectedInput.h"
#include "foundation/CriticalSection.h"
#include "foundation/KvLibEvent.h"
#include "foundation/TextClasses.h"

#include <deque>

class StatusLine;

namespace ConsoleInternals {

// File types as GetFileType gives them; any other value counts as 0.
constexpr DWORD TypeUnknown = 0;
constexpr DWORD TypeDisk = 1;
constexpr DWORD TypeCharacter = 2;
constexpr DWORD TypePipe = 3;

struct ConsoleState {
    ConsoleState();

    HANDLE input;  // null when missing
    HANDLE output; // null when missing
    DWORD inputType = TypeUnknown;
    DWORD outputType = TypeUnknown;
    bool typesKnown = false;

    CriticalSection consoleLock; // every output and cursor operation
    CriticalSection sectionLock; // the section count and the events below
    CriticalSection inputLock;   // a whole ReadLine; taken before the console lock
    KvLib::Event cancelInput{false, true};
    KvLib::Event outputPending{false, true};
    KvLib::Event inputQuiet{true, true};
    KvLib::Event noOutput{true, true};
    DWORD sectionCount = 0;
    bool overwriteMode = false;
    StatusLine* statusLine = nullptr; // under the console lock

    // Redirected output: the simulated screen line and the cursor column on it.
    widestring pendingLine;
    DWORD column = 0;
    UINT outputCodePage = 0; // 0 until the first write-out

    std::deque<widestring> history; // oldest first
    RedirectedInput redirectedInput;
};

// The state; the handle types are determined on the first call.
ConsoleState& State();
void DetermineTypes(ConsoleState& state);

inline bool IsRedirectedType(DWORD type) { return type == TypeDisk || type == TypePipe; }

} // namespace ConsoleInternals
