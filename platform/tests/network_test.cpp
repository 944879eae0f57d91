// The network classes: the wait container, and the socket source and sink over a loopback pair.
#include "winsock_test_support.h"

#include "kernel_test_support.h"

#include <cryptopp_network/socket.h>

#include <string>

namespace {

using CryptoPP::CallStack;
using CryptoPP::WaitObjectContainer;

TEST(WaitContainer, NoWaitScheduleAndLabels)
{
    WaitObjectContainer container;
    CallStack outer("outer", nullptr);
    EXPECT_THROW(container.Wait(INFINITE), WaitObjectContainer::Err); // nothing could ever end it
    container.ScheduleEvent(20, CallStack("timer", &outer));
    ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(container.Wait(kEventWaitMs));
    EXPECT_GE(GetTickCount64() - start, 19u);
    EXPECT_EQ(container.LastFired(), "timer / outer");

    OwnedHandle idle(NewEvent(true, false));
    OwnedHandle ready(NewEvent(false, true));
    container.Clear();
    container.AddHandle(idle, CallStack("idle", nullptr));
    container.AddHandle(ready, CallStack("ready", &outer));
    EXPECT_TRUE(container.Wait(kEventWaitMs));
    EXPECT_EQ(container.LastFired(), "ready / outer");
    EXPECT_FALSE(container.Wait(10)); // the auto-reset event was taken
    EXPECT_EQ(container.LastFired(), "");
    container.SetNoWait(CallStack("busy", nullptr));
    EXPECT_TRUE(container.Wait(INFINITE));
}

TEST(WaitContainer, HoldsAtMost4032Objects)
{
    OwnedHandle event(NewEvent(true, false));
    WaitObjectContainer container;
    for (unsigned i = 0; i < WaitObjectContainer::MaxWaitObjects(); ++i)
        container.AddHandle(event, CallStack("many", nullptr));
    try {
        container.AddHandle(event, CallStack("one too many", nullptr));
        FAIL() << "the container took more than its limit";
    } catch (const WaitObjectContainer::Err& e) {
        EXPECT_NE(std::string(e.what()).find("one too many"), std::string::npos);
    }
    SetEvent(event);
    EXPECT_TRUE(container.Wait(kEventWaitMs)); // the wait spans all of them
}

using SocketClasses = WinsockTest;

TEST_F(SocketClasses, SinkReportsBlockedUntilSentAndSourceSeesTheEnd)
{
    LoopbackPair pair;
    CryptoPP::SocketSink sink(pair.client, 0, 16 * 1024);
    CryptoPP::SocketSource source(pair.server);
    const std::string big(8 * 1024 * 1024, 'x');
    const auto* data = reinterpret_cast<const CryptoPP::byte*>(big.data());
    std::size_t received = 0;
    bool taken = false;
    for (int round = 0; round < 100000 && !taken; ++round) {
        taken = sink.Put2(data, big.size(), 0, false) == 0; // the same whole input each time
        CryptoPP::lword count = CryptoPP::LWORD_MAX;
        source.GeneralPump2(count, true, 0);
        received += static_cast<std::size_t>(source.MaxRetrievable());
        source.Skip(source.MaxRetrievable());
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(sink.GetCurrentBufferSize(), 0u);
    sink.Put2(nullptr, 0, -1, true); // message end: the sending direction closes
    while (!source.SourceExhausted()) {
        CryptoPP::lword count = CryptoPP::LWORD_MAX;
        source.GeneralPump2(count, true, 1000);
        received += static_cast<std::size_t>(source.MaxRetrievable());
        source.Skip(source.MaxRetrievable());
    }
    EXPECT_EQ(received, big.size()); // nothing sent twice, nothing lost
    Sleep(1100);
    EXPECT_GT(sink.GetMaxObservedSpeed(), 0.0f);
}

TEST_F(SocketClasses, PumpStopsAfterTheDelimiterAndLeavesTheRest)
{
    LoopbackPair pair;
    CryptoPP::SocketSource source(pair.client);
    ASSERT_EQ(send(pair.server, "line one\nrest", 13, 0), 13);
    EXPECT_EQ(source.PumpLine('\n'), 9u);
    EXPECT_EQ(source.MaxRetrievable(), 9u);
    CryptoPP::lword count = CryptoPP::LWORD_MAX;
    source.GeneralPump2(count, true, 1000);
    EXPECT_EQ(count, 4u);
    EXPECT_FALSE(source.SourceExhausted());
}

TEST_F(SocketClasses, SocketErrorsNameTheOperation)
{
    CryptoPP::Socket s;
    s.Create();
    try {
        sockaddr_in nowhere = Loopback(1);
        s.Connect(reinterpret_cast<sockaddr*>(&nowhere), sizeof nowhere);
        FAIL() << "connected to port 1";
    } catch (const CryptoPP::Socket::Err& e) {
        EXPECT_EQ(e.GetOperation(), "connect");
        EXPECT_EQ(e.GetErrorCode(), WSAECONNREFUSED);
    }
}

} // namespace
