// WaitForSingleObject and WaitForMultipleObjects over waitable objects.
//
// One pass tests the objects under the wait lock and, when the wait is satisfied, takes them there;
// otherwise it registers the thread's wake fd on every object, leaves the lock and polls the wake fd
// together with the fds of fd-backed objects until the time-out. A wait with time-out 0 still polls
// once when an object is fd-backed, so that its fd is looked at; on objects the layer alone signals
// it is decided by the test under the lock, without a system call.
#include "kernel/kernel_thread.h"

#include "kernel/fail.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

using Objects = std::vector<std::shared_ptr<Waitable>>;
using Clock = std::chrono::steady_clock;

class WakeFd {
public:
    WakeFd() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WakeFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Fd() const { return m_fd; }
    void Drain() const
    {
        std::uint64_t count;
        [[maybe_unused]] ssize_t got = read(m_fd, &count, sizeof count);
    }

private:
    int m_fd;
};

const WakeFd& ThisThreadsWakeFd()
{
    thread_local WakeFd wake;
    return wake;
}

class Deadline {
public:
    explicit Deadline(DWORD milliseconds)
        : m_infinite(milliseconds == INFINITE), m_end(Clock::now() + std::chrono::milliseconds(milliseconds))
    {
    }
    bool Passed() const { return !m_infinite && Clock::now() >= m_end; }
    // For poll(2): -1 for no limit, else the milliseconds left, rounded up.
    int RemainingMs() const
    {
        if (m_infinite)
            return -1;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    }

private:
    bool m_infinite;
    Clock::time_point m_end;
};

WaitOutcome Taken(bool abandoned, std::size_t index)
{
    return {abandoned ? WaitOutcome::Abandoned : WaitOutcome::Taken, index};
}

// With the wait lock held: the wait's outcome when it is satisfied now, the objects taken.
std::optional<WaitOutcome> TrySatisfy(const Objects& objects, bool waitAll, DWORD self)
{
    if (!waitAll) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignalled(self))
                return Taken(objects[i]->Acquire(self), i);
        }
        return std::nullopt;
    }
    for (const auto& object : objects) {
        if (!object->IsSignalled(self))
            return std::nullopt;
    }
    std::optional<std::size_t> firstAbandoned;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Acquire(self) && !firstAbandoned)
            firstAbandoned = i;
    }
    return Taken(firstAbandoned.has_value(), firstAbandoned.value_or(0));
}

// The poll set of one pass: the wake fd first, then one entry per fd-backed object.
struct PollSet {
    std::vector<pollfd> fds;
    std::vector<std::size_t> objectOf; // objectOf[k] is the object of fds[k + 1]
};

PollSet Register(const Objects& objects, Waiter& waiter)
{
    PollSet set;
    set.fds.push_back({waiter.wakeFd, POLLIN, 0});
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i]->AddWaiter(&waiter);
        if (PollTarget target = objects[i]->PollFd(); target.fd >= 0) {
            set.fds.push_back({target.fd, target.events, 0});
            set.objectOf.push_back(i);
        }
    }
    return set;
}

// Hands the readiness found to the objects; false when an object's fd was not open.
bool Unregister(const Objects& objects, Waiter& waiter, const PollSet& set)
{
    for (const auto& object : objects)
        object->RemoveWaiter(&waiter);
    bool fdsOpen = true;
    for (std::size_t k = 0; k < set.objectOf.size(); ++k) {
        short revents = set.fds[k + 1].revents;
        if (revents & POLLNVAL)
            fdsOpen = false;
        else if (revents)
            objects[set.objectOf[k]]->OnPollReady(revents);
    }
    return fdsOpen;
}

// With the wait lock held: whether an object's state may come from the readiness of an fd.
bool AnyFdBacked(const Objects& objects)
{
    return std::any_of(objects.begin(), objects.end(), [](const auto& object) { return object->PollFd().fd >= 0; });
}

bool HasDuplicates(const Objects& objects)
{
    for (auto object = objects.begin(); object != objects.end(); ++object) {
        if (std::find(objects.begin(), object, *object) != object)
            return true;
    }
    return false;
}

WaitOutcome Failed(DWORD error)
{
    SetLastError(error);
    return {WaitOutcome::Failed, 0};
}

} // namespace

WaitOutcome WaitForObjects(const Objects& objects, bool waitAll, DWORD milliseconds)
{
    if (objects.empty() || (waitAll && HasDuplicates(objects)))
        return Failed(ERROR_INVALID_PARAMETER); // one object twice cannot be waited for all at once
    const WakeFd& wake = ThisThreadsWakeFd();
    if (wake.Fd() < 0)
        return Failed(ERROR_NO_SYSTEM_RESOURCES);
    const DWORD self = CurrentThreadId();
    const Deadline deadline(milliseconds);
    Waiter waiter{wake.Fd()};
    for (bool polled = false;; polled = true) {
        PollSet set;
        {
            std::lock_guard lock(WaitLock());
            if (auto result = TrySatisfy(objects, waitAll, self))
                return *result;
            if ((polled && deadline.Passed()) || (milliseconds == 0 && !AnyFdBacked(objects)))
                return {WaitOutcome::TimedOut, 0};
            set = Register(objects, waiter);
        }
        if (!polled && milliseconds != 0)
            RunBlockingWaitHook();
        int ready = poll(set.fds.data(), set.fds.size(), deadline.RemainingMs());
        int pollError = ready < 0 ? errno : 0;
        bool fdsOpen;
        {
            std::lock_guard lock(WaitLock());
            fdsOpen = Unregister(objects, waiter, set);
        }
        if (!fdsOpen)
            return Failed(ERROR_INVALID_HANDLE);
        if (pollError != 0 && pollError != EINTR)
            return Failed(ERROR_NOT_ENOUGH_MEMORY);
        if (ready > 0 && (set.fds[0].revents & POLLIN))
            wake.Drain();
    }
}

namespace {

// Resolves every handle to its waitable object; false with the last error set.
bool ResolveAll(DWORD count, const HANDLE* handles, Objects& objects)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles)
        return Fail(ERROR_INVALID_PARAMETER, false);
    for (DWORD i = 0; i < count; ++i) {
        auto object = ResolveHandleAs<Waitable>(handles[i]);
        if (!object)
            return false;
        objects.push_back(std::move(object));
    }
    return true;
}

DWORD WaitResult(const WaitOutcome& outcome)
{
    switch (outcome.kind) {
    case WaitOutcome::Taken:
        return WAIT_OBJECT_0 + static_cast<DWORD>(outcome.index);
    case WaitOutcome::Abandoned:
        return WAIT_ABANDONED_0 + static_cast<DWORD>(outcome.index);
    case WaitOutcome::TimedOut:
        return WAIT_TIMEOUT;
    case WaitOutcome::Failed:
        break;
    }
    return WAIT_FAILED;
}

} // namespace

} // namespace platform

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    using namespace platform;
    Objects objects;
    if (!ResolveAll(nCount, lpHandles, objects))
        return WAIT_FAILED;
    return WaitResult(WaitForObjects(objects, bWaitAll != FALSE, dwMilliseconds));
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}
