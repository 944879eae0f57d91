// A channel fed from a thread of its own, as the SFTP session's transfers feed theirs: "cat" on a
// real sshd echoes blocks that a feeder gives the channel one at a time, each after the last came
// back, so the loop waits when the next is given. Each is sent by SendFromOtherThread on the
// feeder's thread, or by the loop, woken for it when that declines.
#include "testsupport/SshdPeer.h"
#include "testsupport/ssh/SessionClient.h"

#include "foundation/KvLibEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace SshTest;

namespace {

// Runs one exec channel per case against a local sshd and compares what came back with what was
// given. FedManager opens a FedChannel once the session is ready, and the accepted request starts
// the feeder thread. Give appends to m_pending and tries to send directly, or else sets the event
// the loop waits on; ProduceOutput hands the bytes over on whichever thread sends. ParsePacket
// publishes the echo, which lets Feed go on. Once no channel is left, AfterChannelPass throws
// SessionDone out of DoLoop.
SshdPeer& FeedServer()
{
    static SshdPeer peer;
    return peer;
}

std::string FeedPattern(size_t size)
{
    std::string bytes(size, '\0');
    // The cast keeps the low eight bits: i = 1 gives 7919 >> 5 = 247, i = 2 gives 494, stored as
    // 238. The values repeat every 8192 bytes.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 5);
    return bytes;
}

constexpr size_t kBlock = 32768;

// What the channel saw; written under the channel's lock, read once it has gone.
struct FeedResult {
    std::string output;
    int directSends = 0;
};

class FedChannel : public SSH::Channel {
public:
    // Made on the loop's thread.
    FedChannel(SSH::Manager& manager, std::string input, bool feederFails, FeedResult& result)
        : SSH::Channel(manager, "session", true, 65536, 35840, 35840, 1.0),
          m_input(std::move(input)),
          m_feederFails(feederFails),
          m_result(result),
          m_loopThread(std::this_thread::get_id())
    {
    }
    ~FedChannel() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Set under the lock, so that the feeder cannot test m_stopped and then miss the
            // notify before it sleeps. The join must end here, while the members the feeder uses
            // still exist; no thread is joinable if the request was not granted.
            m_stopped = true;
        }
        m_echoed.notify_all();
        if (m_feeder.joinable())
            m_feeder.join();
    }

    void OnChannelOpened(SSH::Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&) override
    {
        SSH::WriteString(BeginRequest("exec", true), "cat");
        ManagerOf().Output().MessageEnd();
    }
    void OnRequestReply(SSH::Manager&, bool success) override
    {
        if (success)
            m_feeder = std::thread([this] { Feed(); });
    }
    CryptoPP::BufferedTransformation& GetReceiveTarget() override { return m_collector; }
    void OnReceiveException(const std::exception*) override {}
    bool ParsePacket() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The collector's whole output, not just the newest part, so its size is the running
            // total that Feed compares with.
            m_result.output = m_collector.out;
        }
        m_echoed.notify_all();
        return false;
    }
    void ProduceOutput(uint32_t room) override
    {
        // Only a send on the feeder's thread throws, so the failure can reach the loop's caller
        // only by way of SendFromOtherThread.
        if (m_feederFails && std::this_thread::get_id() != m_loopThread)
            throw std::runtime_error("the feeder's send failed");
        std::lock_guard<std::mutex> guard(m_lock);
        // What exceeds the room stays for a later call: with 32768 pending and room for 20000,
        // 12768 are kept.
        const size_t n = std::min<size_t>(room, m_pending.size());
        ChannelPut2("", reinterpret_cast<const CryptoPP::byte*>(m_pending.data()), n, 0, true);
        m_pending.erase(0, n);
        // The end goes out once, and not before the last pending byte has been taken.
        if (m_fed && m_pending.empty() && !m_eofPut) {
            ChannelPut2("", nullptr, 0, 1, true);
            m_eofPut = true;
        }
    }
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool, const CryptoPP::CallStack& callStack) override
    {
        container.AddHandle(m_wake.Get(), callStack);
    }
    void CheckWaitObjects() override { m_wake.Set(false); }
    unsigned int GetMaxWaitObjectCount() const override { return 1; }

private:
    void Give(const std::string& bytes, bool last)
    {
        {
            // The lock is let go before the send: ProduceOutput takes m_lock too, possibly on this
            // thread, and one thread cannot lock a std::mutex twice. The bytes are in m_pending
            // before the event is set, so a wake finds them.
            std::lock_guard<std::mutex> guard(m_lock);
            m_pending += bytes;
            m_fed = last;
        }
        // The last call skips the direct send, so the end of data is put on the loop's thread.
        if (!last && ManagerOf().SendFromOtherThread(*this)) {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_result.directSends;
        } else {
            m_wake.Set(true);
        }
    }
    void Feed()
    {
        for (size_t offset = 0; offset < m_input.size(); offset += kBlock) {
            Give(m_input.substr(offset, kBlock), false);
            std::unique_lock<std::mutex> lock(m_lock);
            // The total due back after this block. For 262221 bytes the ninth block starts at
            // 262144, and min(294912, 262221) asks for 262221.
            const size_t expected = std::min(offset + kBlock, m_input.size());
            m_echoed.wait(lock, [&] { return m_stopped || m_result.output.size() >= expected; });
            if (m_stopped)
                return;
        }
        Give("", true);
    }

    std::string m_input;
    bool m_feederFails;
    FeedResult& m_result;
    const std::thread::id m_loopThread;
    OutputCollector m_collector;
    KvLib::Event m_wake{false, true};
    std::mutex m_lock;
    std::condition_variable m_echoed;
    std::string m_pending; // given, not yet taken by the channel
    bool m_fed = false;    // the whole input was given
    bool m_eofPut = false;
    bool m_stopped = false;
    std::thread m_feeder;
};

class FedManager : public SSH::ManagerWithLoop {
public:
    FedManager(SSH::Transport& transport, SSH::UserAuthHandler& login, std::string input, bool feederFails)
        : SSH::ManagerWithLoop(transport, login), m_input(std::move(input)), m_feederFails(feederFails)
    {
    }
    void OnSessionReady() override
    {
        if (opened)
            return;
        opened = true;
        OpenChannel(*FindChannel(AddChannel(std::make_unique<FedChannel>(*this, m_input, m_feederFails, result))));
    }
    void AfterChannelPass() override
    {
        // Without the test of opened, the loop would end before the channel exists, as the count
        // is zero then too.
        if (opened && ChannelCount() == 0)
            throw SessionDone();
    }
    void OnKexCompleted(int count, int) override { exchanges = count; }

    bool opened = false;
    FeedResult result;
    int exchanges = 0;

private:
    std::string m_input;
    bool m_feederFails;
};

struct FeedCase {
    size_t inputBytes;
    uint32_t rekeyBytes;
    bool feederFails;
};

class OtherThreadSend : public testing::TestWithParam<FeedCase> {};

TEST_P(OtherThreadSend, SendsWhatTheFeederGivesAndEndsTheLoopOnItsFailure)
{
    ASSERT_TRUE(FeedServer().Available()) << FeedServer().Failure();
    const FeedCase& row = GetParam();
    const std::string input = FeedPattern(row.inputBytes);
    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
    AcceptingHostKeys hostKeys;
    SSH::DhKexHandler kex(hostKeys);
    kex.m_algorithmNames = kDefaultAlgorithms.kex;
    transport.AddKexHandler(kex);
    transport.SetHostKeyAlgorithms(kDefaultAlgorithms.hostKey);
    transport.SetEncryptionAlgorithms(kDefaultAlgorithms.cipher);
    transport.SetMacAlgorithms(kDefaultAlgorithms.mac);
    transport.SetCompressionAlgorithms("none");
    TestAuthenticator login({PasswordMethod(kSshdPassword)});
    FedManager manager(transport, login, input, row.feederFails);
    manager.m_rekeyBytes = row.rekeyBytes;

    CryptoPP::Socket::StartSockets();
    CryptoPP::SocketSource source;
    source.Create();
    source.Connect("127.0.0.1", FeedServer().Port());
    CryptoPP::SocketSink sink(source.GetSocket());
    // A stuck session ends when the socket is shut down under it; Stop then returns true, and the
    // assertion below reports that first.
    Watchdog watchdog(120, [&source] { source.ShutDown(SD_BOTH); });
    std::string failure;
    bool done = false;
    try {
        manager.DoLoop(source, sink, SSH::VersionInfo("sshlibtest 1.0", false));
    } catch (const SessionDone&) {
        done = true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    ASSERT_FALSE(watchdog.Stop()) << "the session did not end: " << failure;
    if (row.feederFails) {
        EXPECT_EQ(failure, "the feeder's send failed");
        return;
    }
    ASSERT_TRUE(done) << failure;
    EXPECT_EQ(manager.result.output.size(), input.size());
    EXPECT_TRUE(manager.result.output == input);
    // At least one, not a set number: the loop may decline a block, which then goes out through
    // the event.
    EXPECT_GT(manager.result.directSends, 0);
    if (row.rekeyBytes < input.size()) {
        // 2 MiB is eight times the 256 KiB limit, so a count of three leaves a wide margin.
        EXPECT_GE(manager.exchanges, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherThreadSend,
                         testing::Values(
                             // blocks given while the loop waits leave from the feeder's thread
                             FeedCase{256 * 1024 + 77, 0x40000000, false},
                             // and re-exchanges by volume still start on the loop, losing no byte
                             FeedCase{2 * 1024 * 1024, 256 * 1024, false},
                             // what the feeder's send throws ends the loop with that exception
                             FeedCase{32 * kBlock, 0x40000000, true}));

} // namespace
