// The per-thread record behind GetCurrentThreadId, thread handles and ExitThread.
#pragma once

#include "kernel_thread.h"

#include <csetjmp>

namespace platform {

struct ThreadRecord {
    DWORD id = 0;                          // 0 until asked for or adopted
    std::shared_ptr<KernelThread> object;  // made on first use for threads not started by the layer
    std::jmp_buf* exitPoint = nullptr;     // set while a layer thread runs its body
    DWORD exitCode = 0;                    // handed from ExitThread to the exit point
    bool finished = false;

    // A thread not started by the layer finishes here, with exit code 0.
    ~ThreadRecord();
};

ThreadRecord& CurrentThreadRecord();

// Marks the thread ended: its mutexes are abandoned and its object is signalled. Runs once.
void FinishThread(ThreadRecord& record, DWORD exitCode);

} // namespace platform
