// Event objects. Besides SetEvent, an event can be bound to a poll source (a socket selected for
// network events), whose fd readiness then sets it during waits.
#pragma once

#include "waitable.h"

#include <memory>

namespace platform {

class PollSource {
public:
    virtual ~PollSource() = default;
    // With WaitLock() held. Target() names only the readiness that OnReady acts on, or a wait
    // would find the fd ready again and again without the event becoming set.
    virtual PollTarget Target() const = 0;
    // The fd of Target() was found ready; true sets the event.
    virtual bool OnReady(short revents) = 0;
};

class EventObject : public Waitable {
public:
    EventObject(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signalled(initialState) {}
    const char* KindName() const override { return "event"; }

    // With WaitLock() held:
    void Set();
    void Reset() { m_signalled = false; }
    // Binds the source (null unbinds); the event stays as it is.
    void BindPollSource(std::shared_ptr<PollSource> source) { m_source = std::move(source); }

    bool IsSignalled(DWORD) const override { return m_signalled; }
    bool Acquire(DWORD) override;
    PollTarget PollFd() const override;
    void OnPollReady(short revents) override;

private:
    const bool m_manualReset;
    bool m_signalled;
    std::shared_ptr<PollSource> m_source;
};

} // namespace platform
