// CriticalSection: reentrant on the owner; TryEnter refused while another thread holds it, or, where
// the system lacks TryEnterCriticalSection, waiting until the holder leaves.
#include "foundation/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Both tests put a second thread against the section and judge ownership by whether TryEnter
// succeeds. In the first, a helper thread works from a Holding: it signals entered once it owns
// the section, then keeps it until release is set or its wait runs out. The test must not probe
// before entered is signalled, or it could take the section first. In the second, ownership lasts
// as long as a Guard's scope.
constexpr DWORD kSectionWaitMs = 60000;

struct Holding {
    CriticalSection* section;
    HANDLE entered;
    HANDLE release;
    DWORD holdMs; // how long to hold after entering when release is not set
};

DWORD WINAPI HoldSection(LPVOID parameter)
{
    auto* holding = static_cast<Holding*>(parameter);
    CriticalSection::Guard guard(*holding->section);
    SetEvent(holding->entered);
    // The guard is destroyed after this wait, so the section stays taken until release is set or
    // holdMs has passed.
    WaitForSingleObject(holding->release, holding->holdMs);
    return 0;
}

bool SystemHasTryEnter()
{
    HMODULE kernel32 = LoadLibraryA("kernel32.dll");
    return kernel32 && GetProcAddress(kernel32, "TryEnterCriticalSection");
}

TEST(CriticalSection, TryEnterWhileAnotherThreadHoldsIt)
{
    const bool hasTryEnter = SystemHasTryEnter();
    CriticalSection section;
    Holding holding{&section, CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                    hasTryEnter ? kSectionWaitMs : 200};
    HANDLE thread = CreateThread(nullptr, 0, HoldSection, &holding, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(holding.entered, kSectionWaitMs), WAIT_OBJECT_0);
    if (hasTryEnter) {
        EXPECT_FALSE(section.TryEnter());
        SetEvent(holding.release);
        ASSERT_EQ(WaitForSingleObject(thread, kSectionWaitMs), WAIT_OBJECT_0);
        ASSERT_TRUE(section.TryEnter());
    } else {
        // waits for the holder, like Enter
        const DWORD start = GetTickCount();
        ASSERT_TRUE(section.TryEnter());
        // The holder keeps the section about 200 ms; the lower bound of 150 leaves room for the
        // coarse tick count and for the time between entered and start.
        EXPECT_GE(GetTickCount() - start, 150u);
    }
    // reentrant on the owning thread
    EXPECT_TRUE(section.TryEnter());
    // Two calls pair with the two successful TryEnter calls, whichever branch ran.
    section.Leave();
    section.Leave();
    ASSERT_EQ(WaitForSingleObject(thread, kSectionWaitMs), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(holding.entered);
    CloseHandle(holding.release);
}

TEST(CriticalSection, GuardHoldsSectionUntilDestroyed)
{
    if (!SystemHasTryEnter())
        GTEST_SKIP() << "TryEnter waits like Enter here";
    CriticalSection section;
    bool otherEntered = false;
    {
        CriticalSection::Guard guard(section);
        // The probe needs its own thread, because the owner's TryEnter would succeed. join()
        // orders the write to otherEntered before the read.
        std::thread other([&] { otherEntered = section.TryEnter(); if (otherEntered) section.Leave(); });
        other.join();
    }
    EXPECT_FALSE(otherEntered);
    std::thread after([&] { otherEntered = section.TryEnter(); if (otherEntered) section.Leave(); });
    after.join();
    EXPECT_TRUE(otherEntered);
}

} // namespace
