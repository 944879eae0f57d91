// Events: states through Set, Reset and IsSignaled, wrapping without owning, and failures in both
// policies.
#include "foundation/KvLibEvent.h"
#include "foundation/KvLibFile.h"

#include "KvLibTestSupport.h"

#include <functional>

namespace {

// Events are checked in two policies: Event raises EventException when a call fails, and
// RecordingEvent only keeps the function name and error code. The first tests follow the state of
// working events, including wrapped handles that the wrapper must leave open. The failure tests
// run a table of operations on a handle that is already closed, once per policy, and expect the
// same record from both. The last test covers the Set overload that takes std::nothrow, which
// makes a raising event record instead.
TEST(KvLibEvent, ManualResetEventStates)
{
    KvLib::Event event(false, true);
    bool signalled = true;
    event.IsSignaled(signalled);
    EXPECT_FALSE(signalled);
    event.IsSignaled(signalled);
    EXPECT_FALSE(signalled) << "asking does not change the event";
    event.Set(true);
    event.IsSignaled(signalled);
    EXPECT_TRUE(signalled);
    // Cleared so that the second answer has to be written by IsSignaled and is not left over from
    // the first.
    signalled = false;
    event.IsSignaled(signalled);
    EXPECT_TRUE(signalled) << "a manual-reset event stays signalled";
    event.Set(false);
    event.IsSignaled(signalled);
    EXPECT_FALSE(signalled);
    EXPECT_TRUE(event.Succeeded());
}

TEST(KvLibEvent, InitiallySignalledAutoResetEventIsConsumedByTheQuestion)
{
    KvLib::Event event(true, false);
    bool signalled = false;
    // The state is read with a wait, and a successful wait on an auto-reset event resets it, so a
    // second question gets a different answer.
    event.IsSignaled(signalled);
    EXPECT_TRUE(signalled);
    event.IsSignaled(signalled);
    EXPECT_FALSE(signalled);
}

TEST(KvLibEvent, WrappedEventIsSetButNotClosed)
{
    OwnedHandle handle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    { KvLib::Event(handle.Get(), true); }
    // The temporary wrapper is gone by now. A successful wait shows both that its second argument
    // set the event and that the handle is still open.
    EXPECT_EQ(WaitForSingleObject(handle.Get(), 0), WAIT_OBJECT_0);
    KvLib::Event(handle.Get()).Reset();
    EXPECT_EQ(WaitForSingleObject(handle.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(KvLibEvent, RecordingFormOnAHandleSharedWithAFileHandle)
{
    const KvLib::FileHandle shared(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    // A FileHandle made from a raw handle does not close it, so the handle needs this separate
    // owner.
    OwnedHandle closer(shared.Get());
    KvLib::RecordingEvent event(shared);
    event.Reset();
    bool signalled = true;
    event.IsSignaled(signalled);
    EXPECT_FALSE(signalled);
    EXPECT_TRUE(event.Succeeded());
}

struct FailingOperation {
    const char16_t* functionName;
    std::function<void(KvLib::RecordingEvent&)> recording;
    std::function<void(KvLib::Event&)> raising;
};

// Set(false) and Reset() must both report ResetEvent(). In the recording wait, s starts as true,
// so a failed query that wrote false would be caught.
const FailingOperation kFailingEventOperations[] = {
    {u"SetEvent()", [](auto& e) { e.Set(true); }, [](auto& e) { e.Set(true); }},
    {u"ResetEvent()", [](auto& e) { e.Set(false); }, [](auto& e) { e.Set(false); }},
    {u"ResetEvent()", [](auto& e) { e.Reset(); }, [](auto& e) { e.Reset(); }},
    {u"WaitForSingleObject()", [](auto& e) { bool s = true; e.IsSignaled(s); EXPECT_TRUE(s) << "output unset"; },
     [](auto& e) { bool s; e.IsSignaled(s); }},
};

// Kept apart from the parameterised fixture below, so that a TEST_F can use the closed handle
// without needing a parameter.
class KvLibEventFailureNoRaise : public ::testing::Test {
protected:
    // A handle value that names nothing.
    const HANDLE m_closed = [] {
        const HANDLE handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(handle);
        return handle;
    }();
};

class KvLibEventFailure : public KvLibEventFailureNoRaise, public ::testing::WithParamInterface<FailingOperation> {};

TEST_P(KvLibEventFailure, RaisingFormThrowsAndRecordingFormKeepsTheFailure)
{
    // Wrapping a dead handle does not fail by itself; the error comes with the first operation.
    KvLib::Event raising(m_closed);
    try {
        GetParam().raising(raising);
        FAIL() << "no exception";
    } catch (const KvLib::EventException& e) {
        EXPECT_EQ(e.FunctionName(), GetParam().functionName);
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // The event keeps the failure even though it was thrown, so its FailureText must agree
        // with the exception.
        EXPECT_EQ(widestring(e.FunctionName()) + u" failed: Windows error: 6: " + DescribeWindowsError(6),
                  raising.FailureText());
    }

    KvLib::RecordingEvent recording(m_closed);
    EXPECT_NO_THROW(GetParam().recording(recording));
    EXPECT_EQ(recording.FunctionName(), GetParam().functionName);
    EXPECT_EQ(recording.ErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

INSTANTIATE_TEST_SUITE_P(Operations, KvLibEventFailure, ::testing::ValuesIn(kFailingEventOperations));

TEST_F(KvLibEventFailureNoRaise, NonRaisingSetOfTheRaisingFormOnlyRecords)
{
    const std::pair<bool, const char16_t*> kCalls[] = {{true, u"SetEvent()"}, {false, u"ResetEvent()"}};
    for (const auto& [state, functionName] : kCalls) {
        // A new event for each call, so that the record of one failure cannot pass for that of the
        // next.
        KvLib::Event event(m_closed);
        EXPECT_NO_THROW(event.Set(state, std::nothrow));
        EXPECT_EQ(event.FunctionName(), widestring(functionName));
        EXPECT_EQ(event.ErrorCode(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // Created after the loop, because a new handle could be given the closed one's value and make
    // the calls above succeed.
    KvLib::Event working(false, true);
    working.Set(true, std::nothrow);
    bool signalled = false;
    working.IsSignaled(signalled);
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(working.Succeeded());
}

} // namespace
