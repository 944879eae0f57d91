// Waits on fd-backed objects together with events, through the layer's private waitable interface.
#include "../src/kernel/event_object.h"
#include "../src/kernel/fd_waitable.h"

#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using platform::PollTarget;

// A pipe whose read end makes the objects ready.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void Put() const { ASSERT_EQ(write(fds[1], "x", 1), 1); }
};

// Sets the event it is bound to when the pipe has data, as a socket selected for reading does.
class PipeSource : public platform::PollSource {
public:
    explicit PipeSource(int fd) : m_fd(fd) {}
    PollTarget Target() const override { return {m_fd, POLLIN}; }
    bool OnReady(short revents) override { return (revents & POLLIN) != 0; }

private:
    int m_fd;
};

class FdWait : public testing::Test {
protected:
    Pipe m_pipe;
    OwnedHandle m_event{NewEvent(false, false)};
    OwnedHandle m_input{platform::InsertHandle(std::make_shared<platform::FdWaitable>(m_pipe.fds[0], POLLIN))};
    HANDLE m_both[2] = {m_event, m_input};
};

TEST_F(FdWait, ReadyFdIsSeenAlsoWithoutWaiting)
{
    EXPECT_EQ(WaitForMultipleObjects(2, m_both, FALSE, 0), kWaitTimeout);
    m_pipe.Put();
    EXPECT_EQ(WaitForMultipleObjects(2, m_both, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(m_event);
    EXPECT_EQ(WaitForMultipleObjects(2, m_both, FALSE, 0), WAIT_OBJECT_0); // the lowest index wins
    SetEvent(m_event);
    EXPECT_EQ(WaitForMultipleObjects(2, m_both, TRUE, 0), WAIT_OBJECT_0);
    char byte;
    ASSERT_EQ(read(m_pipe.fds[0], &byte, 1), 1);
    EXPECT_EQ(WaitForSingleObject(m_input, 0), kWaitTimeout); // readiness is looked at again
}

TEST_F(FdWait, ClosedFdFailsTheWait)
{
    // The waiting thread's own wake descriptor is made on its first wait: make it now, so it cannot
    // take the number of the descriptor closed below.
    EXPECT_EQ(WaitForSingleObject(m_event, 0), kWaitTimeout);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    OwnedHandle stale(platform::InsertHandle(std::make_shared<platform::FdWaitable>(fds[0], POLLIN)));
    EXPECT_EQ(WaitForSingleObject(stale, 1000), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FdWait, LayerWaitsTakeMoreObjectsThanTheSystemLimit)
{
    std::vector<std::shared_ptr<platform::Waitable>> objects;
    for (int i = 0; i < 200; ++i)
        objects.push_back(std::make_shared<platform::EventObject>(true, false));
    objects.push_back(std::make_shared<platform::FdWaitable>(m_pipe.fds[0], POLLIN));
    m_pipe.Put();
    platform::WaitOutcome outcome = platform::WaitForObjects(objects, false, 0);
    EXPECT_EQ(outcome.kind, platform::WaitOutcome::Taken);
    EXPECT_EQ(outcome.index, 200u);
    objects.push_back(objects[0]);
    EXPECT_EQ(platform::WaitForObjects(objects, true, 0).kind, platform::WaitOutcome::Failed);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FdWait, DataArrivingDuringTheWaitEndsIt)
{
    const std::atomic<pid_t> waiter = KernelThreadId();
    std::thread writer([&] {
        EXPECT_TRUE(AllSleep({&waiter})); // the wait has begun
        m_pipe.Put();
    });
    EXPECT_EQ(WaitForMultipleObjects(2, m_both, FALSE, kEventWaitMs), WAIT_OBJECT_0 + 1);
    writer.join();
}

TEST_F(FdWait, EventSetDuringTheWaitEndsIt)
{
    const std::atomic<pid_t> waiter = KernelThreadId();
    std::thread setter([&] {
        EXPECT_TRUE(AllSleep({&waiter})); // the wait has begun
        SetEvent(m_event);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, m_both, FALSE, kEventWaitMs), WAIT_OBJECT_0);
    setter.join();
}

TEST_F(FdWait, BoundPollSourceSetsTheEvent)
{
    auto event = platform::ResolveHandleAs<platform::EventObject>(m_event);
    ASSERT_TRUE(event);
    {
        std::lock_guard lock(platform::WaitLock());
        event->BindPollSource(std::make_shared<PipeSource>(m_pipe.fds[0]));
    }
    EXPECT_EQ(WaitForSingleObject(m_event, 0), kWaitTimeout);
    m_pipe.Put();
    EXPECT_EQ(WaitForSingleObject(m_event, kEventWaitMs), WAIT_OBJECT_0);
    std::lock_guard lock(platform::WaitLock());
    event->BindPollSource(nullptr);
    EXPECT_FALSE(event->IsSignalled(0)); // auto reset: taken by the wait
}

} // namespace
