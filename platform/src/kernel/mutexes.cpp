// CreateMutex and ReleaseMutex: recursive ownership by thread id, abandonment when the owner ends.
#include "kernel/kernel_thread.h"

#include "kernel/fail.h"
#include "kernel/named_objects.h"

#include <map>
#include <utility>

namespace platform {
namespace {

// Implements mutexes as waitable objects that record an owning thread id and a recursion count. A
// wait takes ownership through Acquire, and ReleaseMutex gives it back through Release, which
// wakes waiters once the count reaches zero. Owners() mirrors ownership per thread so that
// AbandonMutexesOf can find what an ending thread still holds. Mutex state and that map change
// together and are both guarded by WaitLock(), which the methods expect their caller to hold.
class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject> {
public:
    const char* KindName() const override { return "mutex"; }

    // With WaitLock() held:
    bool IsSignalled(DWORD threadId) const override { return m_owner == 0 || m_owner == threadId; }
    bool Acquire(DWORD threadId) override;
    bool Release(DWORD threadId);   // false when the thread does not own it
    void Abandon(DWORD threadId);   // the owner has ended

private:
    DWORD m_owner = 0;
    DWORD m_recursion = 0;
    bool m_abandoned = false;
};

// Owner thread id -> the mutexes it owns; guarded by WaitLock().
std::multimap<DWORD, std::weak_ptr<MutexObject>>& Owners()
{
    static auto* owners = new std::multimap<DWORD, std::weak_ptr<MutexObject>>; // threads end during exit
    return *owners;
}

void ForgetOwner(DWORD threadId, const MutexObject* mutex)
{
    // A thread may own several mutexes, so its entries are searched for this one, and the loop
    // ends at once because erase invalidates the iterator.
    auto [first, last] = Owners().equal_range(threadId);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.lock().get() == mutex) {
            Owners().erase(entry);
            return;
        }
    }
}

bool MutexObject::Acquire(DWORD threadId)
{
    // Only the first acquisition records the owner. A call for another thread while the mutex is
    // owned would raise the owner's count, so IsSignalled must hold for threadId beforehand.
    if (m_owner == 0) {
        m_owner = threadId;
        Owners().emplace(threadId, weak_from_this());
    }
    ++m_recursion;
    // Reports abandonment once: the first acquisition after Abandon returns true and clears the
    // flag.
    return std::exchange(m_abandoned, false);
}

bool MutexObject::Release(DWORD threadId)
{
    // The test for 0 keeps a thread id of 0 from matching an unowned mutex and wrapping the count.
    if (m_owner != threadId || m_owner == 0)
        return false;
    // After two acquisitions the first release leaves 1 and keeps the owner; the second reaches 0
    // and frees the mutex.
    if (--m_recursion == 0) {
        m_owner = 0;
        ForgetOwner(threadId, this);
        WakeWaiters();
    }
    return true;
}

void MutexObject::Abandon(DWORD threadId)
{
    if (m_owner != threadId)
        return;
    // The Owners() entry stays for AbandonMutexesOf to erase, since erasing it here would
    // invalidate the iterator of its loop.
    m_owner = 0;
    m_recursion = 0;
    m_abandoned = true;
    WakeWaiters();
}

template <class Char>
HANDLE CreateMutexNamed(BOOL initialOwner, const Char* name)
{
    std::string key;
    if (!ObjectNameKey(name, key))
        return nullptr;
    // The lambda runs only when a new object is needed, so initialOwner has no effect on opening
    // an existing mutex. For a named one it runs under the name table's lock, so WaitLock() is
    // taken second; code holding WaitLock() must not create named objects.
    return CreateOrOpenNamed<MutexObject>(key, [&] {
        auto mutex = std::make_shared<MutexObject>();
        if (initialOwner) {
            std::lock_guard lock(WaitLock());
            mutex->Acquire(CurrentThreadId());
        }
        return mutex;
    });
}

} // namespace

// Takes no lock itself, so the caller must hold WaitLock(). Entries whose mutex is already
// destroyed are skipped and erased with the rest.
void AbandonMutexesOf(DWORD threadId)
{
    auto [first, last] = Owners().equal_range(threadId);
    for (auto entry = first; entry != last; ++entry) {
        if (auto mutex = entry->second.lock())
            mutex->Abandon(threadId);
    }
    Owners().erase(first, last);
}

} // namespace platform

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    return platform::CreateMutexNamed(bInitialOwner, lpName);
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    return platform::CreateMutexNamed(bInitialOwner, lpName);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex)
{
    using namespace platform;
    auto mutex = ResolveHandleAs<MutexObject>(hMutex);
    if (!mutex)
        return FALSE;
    std::lock_guard lock(WaitLock());
    return mutex->Release(CurrentThreadId()) ? TRUE : Fail(ERROR_NOT_OWNER);
}
