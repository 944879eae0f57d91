// The calling thread's record, id and object.
#include "kernel/thread_record.h"

#include <atomic>

namespace platform {
namespace {

thread_local ThreadRecord t_record;

} // namespace

ThreadRecord::~ThreadRecord() { FinishThread(*this, 0); }

ThreadRecord& CurrentThreadRecord() { return t_record; }

DWORD NewThreadId()
{
    static std::atomic<DWORD> lastId{0};
    DWORD id;
    do
        id = lastId.fetch_add(4) + 4; // multiples of 4, as the system's ids are
    while (id == 0);
    return id;
}

DWORD CurrentThreadId()
{
    if (t_record.id == 0)
        t_record.id = NewThreadId();
    return t_record.id;
}

std::shared_ptr<KernelThread> CurrentKernelThread()
{
    if (!t_record.object)
        t_record.object = std::make_shared<KernelThread>(CurrentThreadId());
    return t_record.object;
}

void FinishThread(ThreadRecord& record, DWORD exitCode)
{
    if (record.finished)
        return;
    record.finished = true;
    if (record.id == 0)
        return; // never asked for: it owns nothing and nobody holds its object
    std::lock_guard lock(WaitLock());
    AbandonMutexesOf(record.id);
    if (record.object)
        record.object->End(exitCode);
}

} // namespace platform

DWORD WINAPI GetCurrentThreadId() { return platform::CurrentThreadId(); }
