// The network classes: the wait container, and the socket source and sink over a loopback pair.
#include "winsock_test_support.h"

#include "kernel_test_support.h"

#include <cryptopp_network/socket.h>

#include "network/tcp_provider.h"

#include <string>
#include <vector>

namespace {

using CryptoPP::CallStack;
using CryptoPP::WaitObjectContainer;

// Follows one container through its uses: a timer, event handles and the no-wait mark. The label
// of what ended the wait is built from the innermost call stack entry outwards, joined with " / ".
TEST(WaitContainer, NoWaitScheduleAndLabels)
{
    WaitObjectContainer container;
    CallStack outer("outer", nullptr);
    EXPECT_THROW(container.Wait(INFINITE), WaitObjectContainer::Err); // nothing could ever end it
    container.ScheduleEvent(20, CallStack("timer", &outer));
    ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(container.Wait(kEventWaitMs));
    // One millisecond less than the 20 scheduled is accepted, to allow for rounding of the tick
    // count.
    EXPECT_GE(GetTickCount64() - start, 19u);
    EXPECT_EQ(container.LastFired(), "timer / outer");

    OwnedHandle idle(NewEvent(true, false));
    // An auto-reset event that starts out set: the first wait succeeds and takes the signal, so
    // the next one finds nothing, times out and leaves the label empty.
    OwnedHandle ready(NewEvent(false, true));
    container.Clear();
    container.AddHandle(idle, CallStack("idle", nullptr));
    container.AddHandle(ready, CallStack("ready", &outer));
    EXPECT_TRUE(container.Wait(kEventWaitMs));
    EXPECT_EQ(container.LastFired(), "ready / outer");
    EXPECT_FALSE(container.Wait(10)); // the auto-reset event was taken
    EXPECT_EQ(container.LastFired(), "");
    // The mark makes even an unlimited wait return at once, although neither event is set any
    // more.
    container.SetNoWait(CallStack("busy", nullptr));
    EXPECT_TRUE(container.Wait(INFINITE));

    // A numbered entry adds two parts to the label, its name and "nr: 3".
    const CryptoPP::CallStackWithNr numbered("channel", 3, &outer);
    container.Clear();
    container.SetNoWait(CallStack("inner", &numbered));
    EXPECT_TRUE(container.Wait(INFINITE));
    EXPECT_EQ(container.LastFired(), "inner / channel / nr: 3 / outer");
}

TEST(WaitContainer, HoldsAtMost4032Objects)
{
    // The same manual-reset event fills every place, so the limit counts entries and not distinct
    // handles, and setting it once signals them all.
    OwnedHandle event(NewEvent(true, false));
    WaitObjectContainer container;
    for (unsigned i = 0; i < WaitObjectContainer::MaxWaitObjects(); ++i)
        container.AddHandle(event, CallStack("many", nullptr));
    try {
        container.AddHandle(event, CallStack("one too many", nullptr));
        FAIL() << "the container took more than its limit";
    } catch (const WaitObjectContainer::Err& e) {
        // The error text carries the label of the refused entry, which tells the caller who asked
        // for one too many.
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
    // One thread serves both ends, so 8 MiB cannot simply be written in one go: the sink has to
    // report that it is blocked and let the source drain the connection.
    const std::string big(8 * 1024 * 1024, 'x');
    const auto* data = reinterpret_cast<const CryptoPP::byte*>(big.data());
    std::size_t received = 0;
    bool taken = false;
    // Each round offers the data, then empties the receiving side to make room for more. The limit
    // on rounds turns a stalled transfer into a failure instead of an endless loop.
    for (int round = 0; round < 100000 && !taken; ++round) {
        // A result other than 0 means that part of the input is still unsent. The call is then
        // repeated with the same arguments, as the sink remembers how far it got; passing just the
        // rest would lose data.
        taken = sink.Put2(data, big.size(), 0, false) == 0; // the same whole input each time
        // The count is both a limit and a result, so it must be set anew before each pump.
        CryptoPP::lword count = CryptoPP::LWORD_MAX;
        source.GeneralPump2(count, true, 0);
        // The bytes are counted before they are skipped; skipping empties the queue, so no byte is
        // counted twice.
        received += static_cast<std::size_t>(source.MaxRetrievable());
        source.Skip(source.MaxRetrievable());
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(sink.GetCurrentBufferSize(), 0u);
    // Without this end the source would never be exhausted and the loop below would not finish.
    sink.Put2(nullptr, 0, -1, true); // message end: the sending direction closes
    while (!source.SourceExhausted()) {
        CryptoPP::lword count = CryptoPP::LWORD_MAX;
        // Up to a second is allowed per pump here, while the pumps above use a time of 0 and take
        // what has already arrived.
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
    // "line one" and its newline are 9 bytes and "rest" is 4, together the 13 sent.
    ASSERT_EQ(send(pair.server, "line one\nrest", 13, 0), 13);
    // The delimiter is pumped too, hence 9. The other 4 bytes must not be lost and are fetched by
    // the next pump.
    EXPECT_EQ(source.PumpLine('\n'), 9u);
    EXPECT_EQ(source.MaxRetrievable(), 9u);
    CryptoPP::lword count = CryptoPP::LWORD_MAX;
    source.GeneralPump2(count, true, 1000);
    EXPECT_EQ(count, 4u);
    // The peer has sent everything but has not closed its end, so more could still come.
    EXPECT_FALSE(source.SourceExhausted());
}

TEST_F(SocketClasses, SocketErrorsNameTheOperation)
{
    CryptoPP::Socket s;
    s.Create();
    try {
        // Relies on nothing listening on port 1 of the loopback address, so that the connection is
        // refused.
        sockaddr_in nowhere = Loopback(1);
        s.Connect(reinterpret_cast<sockaddr*>(&nowhere), sizeof nowhere);
        FAIL() << "connected to port 1";
    } catch (const CryptoPP::Socket::Err& e) {
        EXPECT_EQ(e.GetOperation(), "connect");
        EXPECT_EQ(e.GetErrorCode(), WSAECONNREFUSED);
    }
}

// An IPv4 TCP stream entry of a provider, by the first field of its identifier; 0 for one unknown.
WSAPROTOCOL_INFOA TcpEntryOf(DWORD provider)
{
    static const GUID known[] = {
        {0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}},
        {0xFF017DE0, 0xCAE9, 0x11CF, {0x8A, 0x99, 0x00, 0xAA, 0x00, 0x62, 0xC6, 0x09}},
        {0xADACE6A1, 0x3BB1, 0x11D0, {0xA7, 0xCA, 0x00, 0xA0, 0x24, 0x8E, 0x63, 0x1B}},
        {0x8862F9CC, 0x4108, 0x4B71, {0x8D, 0x05, 0xF5, 0x8C, 0xA4, 0x4D, 0x66, 0xB0}},
        {0xA6274706, 0x7D07, 0x4D2C, {0x9A, 0x52, 0x4B, 0x93, 0xAB, 0xA3, 0xB0, 0xB8}},
    };
    WSAPROTOCOL_INFOA entry{};
    entry.iAddressFamily = AF_INET;
    entry.iSocketType = SOCK_STREAM;
    entry.iProtocol = IPPROTO_TCP;
    // This identifier matches none of the known ones and stays in place when the argument is not
    // found in the table, as with 0.
    entry.ProviderId = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    for (const GUID& id : known)
        if (id.Data1 == provider)
            entry.ProviderId = id;
    return entry;
}

TEST(TcpProvider, TheWalkTakesABaseProvider)
{
    // It bears a base provider's identifier but is a datagram entry, so only its socket type and
    // protocol can keep it from being chosen.
    WSAPROTOCOL_INFOA udp = TcpEntryOf(0xE70F1AA0);
    udp.iSocketType = SOCK_DGRAM;
    udp.iProtocol = IPPROTO_UDP;
    const WSAPROTOCOL_INFOA unknown = TcpEntryOf(0);
    struct Case {
        const char* what;
        std::vector<WSAPROTOCOL_INFOA> catalogue;
        CryptoPP::TcpSocketChoice choice;
    };
    // The choice holds an index into the catalogue, or -1 for none, and a protocol. With {unknown,
    // udp, base} the base entry at index 2 is taken. A provider on another is taken at index 1
    // behind an unknown TCP entry, but if it comes first, or just behind a UDP entry, the result
    // is -1 with IPPROTO_TCP.
    const Case cases[] = {
        {"a base provider", {TcpEntryOf(0xE70F1AA0)}, {0, 0}},
        {"the second and third base providers", {TcpEntryOf(0xFF017DE0), TcpEntryOf(0xADACE6A1)}, {0, 0}},
        {"behind other providers' entries", {unknown, udp, TcpEntryOf(0xADACE6A1)}, {2, 0}},
        {"only entries of other protocols do not count as seen", {udp, TcpEntryOf(0x8862F9CC)}, {-1, IPPROTO_TCP}},
        {"a provider on another, first", {TcpEntryOf(0xA6274706), TcpEntryOf(0xE70F1AA0)}, {-1, IPPROTO_TCP}},
        {"a provider on another, behind another provider", {unknown, TcpEntryOf(0x8862F9CC)}, {1, 0}},
        {"no known provider", {unknown, udp}, {-1, 0}},
        {"an empty catalogue", {}, {-1, 0}},
    };
    for (const Case& c : cases) {
        const CryptoPP::TcpSocketChoice choice = CryptoPP::ChooseTcpProvider(c.catalogue.data(), c.catalogue.size());
        EXPECT_EQ(choice.entry, c.choice.entry) << c.what;
        EXPECT_EQ(choice.protocol, c.choice.protocol) << c.what;
    }
}

// A stream socket is made on the catalogue's provider; a failure names the call that failed.
TEST(TcpProvider, CreateMakesAWorkingSocketOrNamesTheFailedCall)
{
    // This part needs Winsock not to be started: starts are counted per process, so one left open
    // by another test would let the creation succeed.
    CryptoPP::Socket early;
    try {
        early.Create();
        FAIL() << "a socket before the start";
    } catch (const CryptoPP::Socket::Err& e) {
        EXPECT_EQ(e.GetOperation(), "WSAEnumProtocols - first call");
        EXPECT_EQ(e.GetErrorCode(), WSANOTINITIALISED);
    }
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    {
        // The inner block closes the listener and the socket before the cleanup ends Winsock.
        LoopbackListener listener;
        CryptoPP::Socket s;
        s.Create();
        // The socket made by Create belongs to the object, so it needs no closing by hand.
        EXPECT_TRUE(s.GetOwnership());
        sockaddr_in address = Loopback(listener.port);
        EXPECT_TRUE(s.Connect(reinterpret_cast<sockaddr*>(&address), sizeof address));
    }
    WSACleanup();
}

} // namespace
