// GetCurrentProcess and GetCurrentThread: pseudo-handles resolved for the calling thread.
#include "kernel/kernel_thread.h"

#include <unistd.h>

namespace platform {
namespace {

// Gives the fixed values -1 and -2 their meaning as handles. PseudoHandleObject turns them into
// kernel objects at the moment of use: the first into one object shared by the process, the second
// into that of whichever thread is calling.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// The current process: waitable, and never signalled while anyone can wait on it.
class ProcessObject : public Waitable {
public:
    const char* KindName() const override { return "process"; }
    bool IsSignalled(DWORD) const override { return false; }
};

const std::shared_ptr<KernelObject>& CurrentProcessObject()
{
    // The pointer is never deleted, so the object stays usable while static destructors run.
    static auto* process = new std::shared_ptr<KernelObject>(std::make_shared<ProcessObject>());
    return *process;
}

} // namespace

bool IsPseudoHandle(HANDLE handle) { return handle == kCurrentProcess || handle == kCurrentThread; }

std::shared_ptr<KernelObject> PseudoHandleObject(HANDLE handle)
{
    if (handle == kCurrentProcess)
        return CurrentProcessObject();
    if (handle == kCurrentThread)
        return CurrentKernelThread();
    return nullptr;
}

// Compares objects, not handle values; an unresolved (null) handle gives false, since the process
// object is never null.
bool NamesCurrentProcess(HANDLE handle) { return ResolveHandle(handle) == CurrentProcessObject(); }

} // namespace platform

HANDLE WINAPI GetCurrentProcess() { return platform::kCurrentProcess; }

HANDLE WINAPI GetCurrentThread() { return platform::kCurrentThread; }

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
