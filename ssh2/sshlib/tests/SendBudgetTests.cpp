// The per-pass send budget from the socket sink's observed speed and the number of live channels,
// and the labels of the channels' wait objects.
#include "ssh2/sshlib/Manager.h"
#include "testsupport/ssh/SessionClient.h"

#include "cryptopp_network/network.h"

#include <gtest/gtest.h>

namespace {

class NoLoginHandler : public SSH::UserAuthHandler {
public:
    void Start() override {}
    bool HandleMessage(CryptoPP::BufferedTransformation&) override { return false; }
};

class MeasuredSink : public CryptoPP::NonblockingSinkInfo {
public:
    explicit MeasuredSink(float speed) : m_speed(speed) {}
    size_t GetMaxBufferSize() const override { return 0x400000; }
    size_t GetCurrentBufferSize() const override { return 0; }
    bool EofPending() const override { return false; }
    float ComputeCurrentSpeed() override { return m_speed; }
    float GetMaxObservedSpeed() const override { return m_speed; }

private:
    float m_speed;
};

class BudgetManager : public SSH::Manager {
public:
    BudgetManager(SSH::Transport& transport, SSH::UserAuthHandler& login, CryptoPP::NonblockingSinkInfo& sink)
        : SSH::Manager(transport, login, new CryptoPP::ByteQueue)
    {
        m_sinkInfo = &sink;
    }
    unsigned int GetMaxWaitObjects() const override { return 4032; }
};

// A manager with its send state at 4 over a sink of the given speed, and the channels a case adds.
struct ScheduledManager {
    explicit ScheduledManager(float observedSpeed) : sink(observedSpeed), manager(transport, login, sink)
    {
        transport.m_sendState = 4;
    }
    // The label of what the next wait would end at once for, or empty.
    std::string NoWaitLabel()
    {
        CryptoPP::WaitObjectContainer container(nullptr);
        manager.GetWaitObjects(container, CryptoPP::CallStack("test", nullptr));
        return container.Wait(0) ? container.LastFired() : std::string();
    }

    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport{rng, nullptr, 26214400, 10000, -1};
    NoLoginHandler login;
    MeasuredSink sink;
    BudgetManager manager;
    SshTest::ExecResult result;
};

struct BudgetCase {
    float observedSpeed; // bytes per second; 0 = not measured yet
    int channels;
    uint32_t budget;
};

class SendBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(SendBudget, FollowsTheObservedSpeed)
{
    const BudgetCase& c = GetParam();
    ScheduledManager scheduled(c.observedSpeed);
    for (int i = 0; i < c.channels; ++i)
        scheduled.manager.AddChannel(
            std::make_unique<SshTest::ExecChannel>(scheduled.manager, "true", "", scheduled.result));
    scheduled.NoWaitLabel();
    EXPECT_EQ(scheduled.manager.SendBudget(), c.budget);
}

INSTANTIATE_TEST_SUITE_P(Cases, SendBudget,
                         testing::Values(
                             // A lone channel fills a 32 KiB packet whatever the measured speed.
                             BudgetCase{0, 1, 32768}, BudgetCase{1500, 1, 32768}, BudgetCase{1e7, 1, 32768},
                             // Otherwise a tenth of the speed in whole KiB, from 2048 to 16,128, plus 14.
                             BudgetCase{1500, 2, 2062}, BudgetCase{20000, 2, 2062}, BudgetCase{50000, 2, 5134},
                             BudgetCase{0, 2, 2062}, BudgetCase{100000, 2, 10254}, BudgetCase{100000, 3, 10254},
                             BudgetCase{150000, 2, 15374}, BudgetCase{161280, 2, 16142}, BudgetCase{1e7, 2, 16142}));

// A channel that keeps the loop awake whenever it is asked for its wait objects.
class WakingChannel : public SSH::Channel {
public:
    explicit WakingChannel(SSH::Manager& manager) : SSH::Channel(manager, "session", true, 16384, 32768, 32768, 1.0) {}
    CryptoPP::BufferedTransformation& GetReceiveTarget() override { return m_received; }
    void OnReceiveException(const std::exception*) override {}
    bool ParsePacket() override { return false; }
    void ProduceOutput(uint32_t) override {}
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool, const CryptoPP::CallStack& callStack) override
    {
        container.SetNoWait(callStack);
    }

private:
    CryptoPP::ByteQueue m_received;
};

// The wait labels of the channels name the channel: here channel 1, behind a channel 0 that
// neither sends nor wakes.
TEST(SendScheduling, WaitLabelsCarryTheChannelId)
{
    struct Case {
        const char* what;
        bool hasDataToSend;
        const char* label;
    };
    const Case cases[] = {
        {"asked for its wait objects", false, "Manager::GetWaitObjects() - channel collect / nr: 1 / test"},
        {"with data to send", true, "Manager::GetWaitObjects() - channel priority / nr: 1 / test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScheduledManager scheduled(50000);
        scheduled.manager.AddChannel(
            std::make_unique<SshTest::ExecChannel>(scheduled.manager, "true", "", scheduled.result));
        const uint32_t id = scheduled.manager.AddChannel(std::make_unique<WakingChannel>(scheduled.manager));
        if (c.hasDataToSend) {
            SSH::Channel& channel = *scheduled.manager.FindChannel(id);
            channel.SetState(SSH::Channel::Open);
            channel.SetRemote(5, 65536, 32768);
            channel.ChannelPut2("", reinterpret_cast<const CryptoPP::byte*>("0123456789"), 10, 0, true);
        }
        EXPECT_EQ(scheduled.NoWaitLabel(), c.label);
    }
}

} // namespace
