// The per-pass send budget from the socket sink's observed speed and the number of live channels.
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/tests/SessionClient.h"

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

struct BudgetCase {
    float observedSpeed; // bytes per second; 0 = not measured yet
    int channels;
    uint32_t budget;
};

class SendBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(SendBudget, FollowsTheObservedSpeed)
{
    const BudgetCase& c = GetParam();
    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
    transport.m_sendState = 4;
    NoLoginHandler login;
    MeasuredSink sink(c.observedSpeed);
    BudgetManager manager(transport, login, sink);
    SshTest::ExecResult result;
    for (int i = 0; i < c.channels; ++i)
        manager.AddChannel(std::make_unique<SshTest::ExecChannel>(manager, "true", "", result));
    CryptoPP::WaitObjectContainer container(nullptr);
    manager.GetWaitObjects(container, CryptoPP::CallStack("test", nullptr));
    EXPECT_EQ(manager.SendBudget(), c.budget);
}

INSTANTIATE_TEST_SUITE_P(Cases, SendBudget,
                         testing::Values(
                             // A lone channel fills a 32 KiB packet whatever the measured speed.
                             BudgetCase{0, 1, 32768}, BudgetCase{1500, 1, 32768}, BudgetCase{1e7, 1, 32768},
                             BudgetCase{1500, 2, 2062}, BudgetCase{20000, 2, 2062}, BudgetCase{50000, 2, 5134},
                             // Competing channels get a tenth of the speed, a tenth of a packet unmeasured.
                             BudgetCase{0, 2, 4110}, BudgetCase{100000, 2, 10254}, BudgetCase{1e7, 2, 32768}));

} // namespace
