// ThreadObject: start, double start, restart, exceptions in the body and deletion by the thread.
#include "foundation/ThreadObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

constexpr DWORD kThreadWaitMs = 60000;

// An event owned by the test.
class TestEvent {
public:
    TestEvent() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~TestEvent() { CloseHandle(handle_); }
    HANDLE Handle() const { return handle_; }
    void Set() { SetEvent(handle_); }
    bool IsSet() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE handle_;
};

// A thread whose body is a function; it records OnExit and its deletion.
class TestThread : public ThreadObject {
public:
    struct Log {
        std::atomic<int> exits{0};
        std::atomic<DWORD> deletedOnThread{0};
        TestEvent deleted;
    };

    TestThread(std::function<void()> body, Log& log) : body_(std::move(body)), log_(log) {}
    ~TestThread() override
    {
        log_.deletedOnThread = GetCurrentThreadId();
        log_.deleted.Set();
    }
    void Start() override { StartThreadImpl(this); }

private:
    void Run() override { body_(); }
    void OnExit() override { ++log_.exits; }

    std::function<void()> body_;
    Log& log_;
};

class ThreadObjectTest : public ::testing::Test {
protected:
    // An owned thread object: the test holds one reference.
    TestThread* MakeOwned(std::function<void()> body)
    {
        auto* thread = new TestThread(std::move(body), log_);
        thread->AddRef();
        return thread;
    }

    // Drops the test's reference; the thread may still hold its own a little longer, so the object
    // is deleted by whichever goes last.
    bool ReleaseAndAwaitDeletion(TestThread* thread)
    {
        thread->Release();
        return WaitForSingleObject(log_.deleted.Handle(), kThreadWaitMs) == WAIT_OBJECT_0;
    }

    TestThread::Log log_;
    TestEvent gate_;
};

TEST_F(ThreadObjectTest, StartWhileRunningIsRefusedAndLeavesTheThreadAlone)
{
    TestThread* thread = MakeOwned([this] { WaitForSingleObject(gate_.Handle(), kThreadWaitMs); });
    thread->Start();
    try {
        thread->Start();
        FAIL() << "no error";
    } catch (const ThreadErr& err) {
        EXPECT_STREQ(err.what(), "StartThreadImpl(): the thread is already running");
    }
    EXPECT_TRUE(thread->IsRunning());
    EXPECT_EQ(WaitForSingleObject(thread->StoppedEvent(), 50), static_cast<DWORD>(WAIT_TIMEOUT));
    gate_.Set();
    EXPECT_EQ(WaitForSingleObject(thread->StoppedEvent(), kThreadWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(log_.exits, 1);
    EXPECT_TRUE(ReleaseAndAwaitDeletion(thread));
}

TEST_F(ThreadObjectTest, RestartResetsTheStoppedEvent)
{
    std::atomic<int> runs{0};
    TestThread* thread = MakeOwned([&] {
        if (++runs == 2)
            WaitForSingleObject(gate_.Handle(), kThreadWaitMs);
    });
    thread->Start();
    ASSERT_EQ(WaitForSingleObject(thread->StoppedEvent(), kThreadWaitMs), WAIT_OBJECT_0);
    EXPECT_FALSE(thread->IsRunning());

    thread->Start();
    // the second run is still waiting at the gate: its wait must not return at once
    EXPECT_EQ(WaitForSingleObject(thread->StoppedEvent(), 100), static_cast<DWORD>(WAIT_TIMEOUT));
    gate_.Set();
    EXPECT_EQ(WaitForSingleObject(thread->StoppedEvent(), kThreadWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log_.exits, 2);
    EXPECT_TRUE(ReleaseAndAwaitDeletion(thread));
}

TEST_F(ThreadObjectTest, RaisingBodyStillRunsOnExitAndDropsItsReference)
{
    auto* thread = new TestThread([] { throw std::runtime_error("body failed"); }, log_);
    thread->Start(); // only the thread holds a reference
    ASSERT_EQ(WaitForSingleObject(log_.deleted.Handle(), kThreadWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(log_.exits, 1);
    EXPECT_NE(log_.deletedOnThread, GetCurrentThreadId());
}

TEST_F(ThreadObjectTest, OwnerOutlivingTheThreadDeletesOnRelease)
{
    HANDLE osThread = nullptr;
    TestThread* thread = MakeOwned([&osThread] {
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &osThread, SYNCHRONIZE, FALSE,
                        0);
    });
    thread->Start();
    ASSERT_EQ(WaitForSingleObject(thread->StoppedEvent(), kThreadWaitMs), WAIT_OBJECT_0);
    ASSERT_NE(osThread, nullptr);
    // the thread drops its reference after setting the event and then ends; the owner's keeps the object
    ASSERT_EQ(WaitForSingleObject(osThread, kThreadWaitMs), WAIT_OBJECT_0);
    CloseHandle(osThread);
    EXPECT_FALSE(log_.deleted.IsSet());
    EXPECT_TRUE(ReleaseAndAwaitDeletion(thread));
}

} // namespace
