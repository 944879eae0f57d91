// The hand-over of control events: Ctrl+C and Ctrl+Break are queued in order and drained once;
// other events are left to the system.
#include "gorvat/ControlEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using xol::ControlEvents;

std::vector<BYTE> Drained()
{
    std::vector<BYTE> codes;
    ControlEvents::Instance().Drain([&](BYTE code) { codes.push_back(code); });
    return codes;
}

TEST(ControlEvents, QueuedInOrderAndDrainedOnce)
{
    ControlEvents& events = ControlEvents::Instance();
    EXPECT_EQ(events.Queue(CTRL_BREAK_EVENT), TRUE);
    EXPECT_EQ(events.Queue(CTRL_BREAK_EVENT), TRUE);
    EXPECT_EQ(events.Queue(CTRL_C_EVENT), TRUE);
    for (DWORD other : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT})
        EXPECT_EQ(events.Queue(other), FALSE);
    EXPECT_EQ(WaitForSingleObject(events.Event(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(Drained(), (std::vector<BYTE>{1, 1, 0}));
    EXPECT_EQ(WaitForSingleObject(events.Event(), 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(Drained().empty());
}

} // namespace
