// A file descriptor as a waitable object: signalled when a wait finds it ready for its poll events.
// A satisfied wait takes the readiness, so the next wait polls the fd again. The fd stays the
// caller's: this object never closes it.
#pragma once

#include "waitable.h"

#include <poll.h>

namespace platform {

class FdWaitable : public Waitable {
public:
    FdWaitable(int fd, short events) : m_target{fd, events} {}
    const char* KindName() const override { return "fd"; }

    // With WaitLock() held:
    bool IsSignalled(DWORD) const override { return m_ready; }
    bool Acquire(DWORD) override
    {
        m_ready = false;
        return false;
    }
    PollTarget PollFd() const override { return m_target; }
    void OnPollReady(short revents) override { m_ready = (revents & (m_target.events | POLLHUP | POLLERR)) != 0; }

private:
    PollTarget m_target;
    bool m_ready = false;
};

} // namespace platform
