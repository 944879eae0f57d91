// Received channel data on its way to the channel's target: a packet reaches a target that keeps up
// in one put; a blocked target gets the held bytes later, in order, at most one delivery step per
// call; a target that throws loses only the step it threw on.
#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/osrng.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class NoLogin : public SSH::UserAuthHandler {
public:
    void Start() override {}
    bool HandleMessage(CryptoPP::BufferedTransformation&) override { return false; }
};

class BareManager : public SSH::Manager {
public:
    BareManager(SSH::Transport& transport, SSH::UserAuthHandler& login)
        : SSH::Manager(transport, login, new CryptoPP::ByteQueue)
    {
    }
    unsigned int GetMaxWaitObjects() const override { return 4032; }
};

// Records each put it takes; refuses puts while blocked, throws on the next put when asked to.
class Target : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    size_t Put2(const CryptoPP::byte* data, size_t length, int, bool) override
    {
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("target full");
        }
        if (blocked)
            return length;
        puts.push_back(length);
        bytes.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    bool blocked = false;
    bool throwNext = false;
    std::vector<size_t> puts;
    std::string bytes;
};

class DataChannel : public SSH::Channel {
public:
    explicit DataChannel(SSH::Manager& manager) : SSH::Channel(manager, "session", true, 1 << 20, 35840, 35840, 1.0)
    {
        SetState(Open);
    }
    CryptoPP::BufferedTransformation& GetReceiveTarget() override { return target; }
    void OnReceiveException(const std::exception* e) override { exceptions.push_back(e ? e->what() : ""); }
    bool ParsePacket() override { return false; }
    void ProduceOutput(uint32_t) override {}
    void GetWaitObjects(CryptoPP::WaitObjectContainer&, bool, const CryptoPP::CallStack&) override {}

    // One SSH_MSG_CHANNEL_DATA, as the manager routes it.
    void Receive(const std::string& data)
    {
        CryptoPP::ByteQueue message;
        SSH::WriteUint32(message, static_cast<uint32_t>(data.size()));
        SSH::WriteRaw(message, reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
        ASSERT_TRUE(HandleMessage(94, message));
    }

    Target target;
    std::vector<std::string> exceptions;
};

class ChannelDelivery : public testing::Test {
protected:
    ChannelDelivery() : m_transport(m_rng, nullptr, 26214400, 10000, -1), m_manager(m_transport, m_login), channel(m_manager) {}

    CryptoPP::AutoSeededRandomPool m_rng;
    SSH::Transport m_transport;
    NoLogin m_login;
    BareManager m_manager;

public:
    DataChannel channel;
};

std::string PatternBytes(size_t size, char first)
{
    std::string bytes(size, first);
    for (size_t i = 0; i < size; i += 7)
        bytes[i] = static_cast<char>(first + i % 5);
    return bytes;
}

TEST_F(ChannelDelivery, APacketReachesATargetThatKeepsUpInOnePut)
{
    const std::string packet = PatternBytes(35840, 'a');
    channel.Receive(packet);
    EXPECT_EQ(channel.target.puts, std::vector<size_t>{packet.size()});
    EXPECT_EQ(channel.target.bytes, packet);
    EXPECT_FALSE(channel.InputWaiting());
    EXPECT_FALSE(channel.DeliveryPending());
    EXPECT_EQ(channel.BytesDelivered(), packet.size());
}

TEST_F(ChannelDelivery, ABlockedTargetGetsTheBytesLaterInOrderOneStepPerCall)
{
    channel.target.blocked = true;
    const std::string parts[] = {PatternBytes(30000, 'a'), PatternBytes(30000, 'k'), PatternBytes(30000, 'u')};
    for (const std::string& part : parts)
        channel.Receive(part);
    EXPECT_TRUE(channel.target.puts.empty());
    EXPECT_TRUE(channel.InputWaiting());
    EXPECT_EQ(channel.LocalWindow(), (1u << 20) - 90000);

    channel.target.blocked = false;
    channel.DeliverInput();
    EXPECT_EQ(channel.target.puts, std::vector<size_t>{SSH::DeliveryStep});
    EXPECT_TRUE(channel.DeliveryPending());
    channel.DeliverInput();
    EXPECT_EQ(channel.target.puts, (std::vector<size_t>{SSH::DeliveryStep, 90000 - SSH::DeliveryStep}));
    EXPECT_FALSE(channel.DeliveryPending());
    EXPECT_FALSE(channel.InputWaiting());
    EXPECT_EQ(channel.target.bytes, parts[0] + parts[1] + parts[2]);
}

TEST_F(ChannelDelivery, AThrowingTargetLosesOnlyTheStepItThrewOn)
{
    channel.target.throwNext = true;
    channel.Receive(PatternBytes(1000, 'a'));
    EXPECT_EQ(channel.exceptions, std::vector<std::string>{"target full"});
    EXPECT_FALSE(channel.InputWaiting());
    const std::string next = PatternBytes(2000, 'n');
    channel.Receive(next);
    EXPECT_EQ(channel.target.bytes, next);
    EXPECT_EQ(channel.BytesDelivered(), 3000u);
}

} // namespace
