// Shared handles: copies, assignment, ownership and the count across threads.
#include "foundation/KvLibHandle.h"

#include "KvLibTestSupport.h"

#include <thread>
#include <vector>

namespace {

// Checks on real manual-reset events when a shared handle closes the Win32 handle it holds. The
// bool given with the raw handle says whether the last holder closes it. Holders live in an inner
// scope, and the event itself is then asked whether it is still open, so a close that comes too
// early or not at all shows up outside the holders.
HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

TEST(KvLibHandle, LastOwningCopyClosesOnceAndNotBefore)
{
    const HANDLE event = NewEvent();
    {
        KvLib::Handle first(event, true);
        {
            std::vector<KvLib::Handle> copies(5, first);
            EXPECT_EQ(copies.back().Get(), event);
        }
        EXPECT_TRUE(IsOpenEvent(event));
    }
    EXPECT_FALSE(IsOpenEvent(event));
}

TEST(KvLibHandle, NotOwnedHandleOutlivesItsHolders)
{
    OwnedHandle event(NewEvent());
    {
        KvLib::Handle holder(event.Get(), false);
        const KvLib::Handle copy(holder);
    }
    EXPECT_TRUE(IsOpenEvent(event.Get()));
}

TEST(KvLibHandle, AssignmentReleasesTheOldShareAndKeepsTheTargetsResult)
{
    const HANDLE kept = NewEvent();
    const HANDLE dropped = NewEvent();
    KvLib::Handle source(kept, true);
    {
        KvLib::Handle target(dropped, true);
        // target was the one holder of dropped, so this assignment closes it at once, while kept
        // now has two holders.
        target = source;
        EXPECT_FALSE(IsOpenEvent(dropped));
        EXPECT_EQ(target.Get(), kept);
        target = target;
        EXPECT_EQ(target.Get(), kept);
    }
    // target is gone here, but source still holds its share.
    EXPECT_TRUE(IsOpenEvent(kept));
}

TEST(KvLibHandle, CopiesMadeAndDroppedOnManyThreadsCloseExactlyOnce)
{
    const HANDLE event = NewEvent();
    {
        const KvLib::Handle shared(event, true);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&shared] {
                for (int i = 0; i < 2000; ++i) {
                    KvLib::Handle copy(shared);
                    KvLib::Handle other;
                    // Each pass takes and drops two shares, so 4 threads with 2000 passes make
                    // 16000 of each.
                    other = copy;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_TRUE(IsOpenEvent(event));
    }
    EXPECT_FALSE(IsOpenEvent(event));
}

} // namespace
