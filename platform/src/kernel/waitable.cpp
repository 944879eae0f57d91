// The wait lock, the waiter lists of waitable objects and the hook run before a wait blocks.
#include "kernel/waitable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unistd.h>

namespace platform {

std::mutex& WaitLock()
{
    static std::mutex* lock = new std::mutex; // never destroyed: objects may change state during exit
    return *lock;
}

namespace {
std::atomic<BlockingWaitHook> g_blockingWaitHook{nullptr};
}

BlockingWaitHook SetBlockingWaitHook(BlockingWaitHook hook) { return g_blockingWaitHook.exchange(hook); }

void RunBlockingWaitHook()
{
    if (BlockingWaitHook hook = g_blockingWaitHook.load())
        hook();
}

void Waitable::AddWaiter(Waiter* waiter) { m_waiters.push_back(waiter); }

void Waitable::RemoveWaiter(Waiter* waiter)
{
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

void Waitable::WakeWaiters()
{
    const std::uint64_t one = 1;
    for (Waiter* waiter : m_waiters) {
        // An eventfd write fails only when its counter is full, and then the waiter is awake anyway.
        [[maybe_unused]] ssize_t written = write(waiter->wakeFd, &one, sizeof one);
    }
}

} // namespace platform
