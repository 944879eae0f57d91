// The process-wide random source on the system's cryptographic provider, and the free callback
// that overwrites secret buffers with its output before they are freed (WipeWithZeros, the one that
// zero-fills, is DuDarLib's).
#pragma once

#include "DuDarLib/ErrorInfo.h"

#include <windows.h>

class DuDarRandom {
public:
    // The first call acquires the provider and must run on the main thread before any other thread
    // uses the source; later calls only count another user. False with a text in errors on failure.
    static bool Init(ErrorInfo& errors);
    // Drops one user; the last one releases the provider, and a later Init starts the source anew.
    // Nothing when the source is not started.
    static void Release();
    // Fills length bytes with cryptographic random bytes. Any thread, after Init.
    static bool GenRandom(void* buffer, DWORD length, ErrorInfo& errors);
};

// Free callback for secret byte vectors: random bytes over the block, zeroes if that fails.
void WipeWithRandom(void* block, DWORD bytes);
