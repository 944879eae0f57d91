// Network addresses and host-name resolution on a worker thread, and the resolver's refusals
// while its thread runs.
#include "foundation/NetAddress.h"
#include "foundation/ResolveHostName.h"
#include "foundation/ThreadRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Exercises the address type and the threaded host lookup on top of Winsock. Address tests fill a
// NetAddress through SetHost or its public fields and read it back as text, integer or
// sockaddr_in. Lookup tests set a host, start the thread and wait for its stopped event before
// they read a result. A held variant keeps the thread running to show the accessors' refusals, and
// the last test gives up its reference before the wait.
TEST(NetAddress, SetHostTellsAddressesFromNames)
{
    struct Case {
        const char* text;
        DWORD type;
        const char* describe;
    };
    const Case cases[] = {
        {"10.1.2.3", NetAddress::IP4, "10.1.2.3"},
        {"server.local", NetAddress::DNSNAME, "server.local"},
        {"255.255.255.255", NetAddress::DNSNAME, "255.255.255.255"}, // inet_addr cannot tell it from a failure
    };
    for (const Case& c : cases) {
        NetAddress address;
        address.SetHost(c.text, 22);
        EXPECT_EQ(address.m_type, c.type) << c.text;
        EXPECT_EQ(address.Describe(), c.describe);
        EXPECT_EQ(address.m_port, 22u);
    }
    NetAddress ip;
    ip.SetHost("10.1.2.3", 22);
    EXPECT_EQ(ip.m_data, (std::vector<BYTE>{0x0A, 0x01, 0x02, 0x03}));
    EXPECT_EQ(ip.GetIP4(), 0x0A010203u);
    // A sockaddr_in carries port and address in network byte order, so both are converted back
    // before comparing.
    sockaddr_in sa = ip.ToSockaddr();
    EXPECT_EQ(ntohs(sa.sin_port), 22);
    EXPECT_EQ(ntohl(sa.sin_addr.s_addr), 0x0A010203u);
    NetAddress name;
    name.SetHost("server.local", 22);
    // "server.local" has 12 characters, so the stored name has no terminating zero.
    EXPECT_EQ(name.m_data.size(), 12u);
    EXPECT_EQ(name.IP4Text(), "(not an IP4 address)");
    EXPECT_EQ(ip.DnsNameText(), "(not a DNS name)");
}

TEST(NetAddress, OddTypesAndSizesDescribeThemselves)
{
    NetAddress address;
    EXPECT_EQ(address.Describe(), "(no address)");
    address.m_type = NetAddress::IP6;
    EXPECT_EQ(address.Describe(), "(IP6 address)");
    address.m_type = 7;
    EXPECT_EQ(address.Describe(), "(unrecognized address type)");
    address.m_type = NetAddress::IP4;
    // Six bytes cannot be an IP4 address. Describe reports the size it found, and GetIP4 answers
    // with all ones instead of throwing.
    address.m_data.assign(6, 1);
    EXPECT_EQ(address.Describe(), "(invalid IP4 data size 6)");
    EXPECT_EQ(address.GetIP4(), 0xFFFFFFFFu);
}

class Resolver : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        // Lookups need Winsock started, so a failure here keeps the test body from running.
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }

    static ThreadRef<ResolveHostName> Resolve(const char* host)
    {
        ThreadRef<ResolveHostName> resolver(new ResolveHostName);
        resolver->SetHost(host);
        resolver->Start();
        // Waiting up to 20 seconds here lets callers use the accessors, which throw while the
        // thread runs. A fatal assertion would not compile in a function that returns a value, so
        // a timeout is recorded and the resolver is still returned.
        EXPECT_EQ(WaitForSingleObject(resolver->StoppedEvent(), 20000), WAIT_OBJECT_0);
        return resolver;
    }
};

TEST_F(Resolver, KnownNameGivesItsAddresses)
{
    auto resolver = Resolve("localhost");
    ASSERT_TRUE(resolver->Succeeded());
    // This must be fatal, since front() on an empty container is undefined.
    ASSERT_FALSE(resolver->GetAddresses().empty());
    EXPECT_EQ(ntohl(resolver->GetAddresses().front()), INADDR_LOOPBACK);
}

TEST_F(Resolver, UnknownNameFailsWithTheWinsockCode)
{
    // The .invalid top-level domain is reserved and never resolves.
    auto resolver = Resolve("no-such-host.invalid");
    EXPECT_FALSE(resolver->Succeeded());
    EXPECT_EQ(resolver->GetErrorCode(), static_cast<DWORD>(WSAHOST_NOT_FOUND));
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // prefix and leaves the rest of the text free.
    EXPECT_EQ(resolver->GetErrorDesc().rfind("gethostbyname() failed: ", 0), 0u) << resolver->GetErrorDesc();
}

// A lookup held back until it is let go, so that its thread runs meanwhile.
class HeldResolver : public ResolveHostName {
public:
    // The event is manual-reset and starts unsignaled. Once set it stays set, so LetGo works
    // whether it comes before or after the thread begins to wait.
    HeldResolver() : m_go(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~HeldResolver() override { CloseHandle(m_go); }
    void LetGo() { SetEvent(m_go); }

protected:
    void Run() override
    {
        WaitForSingleObject(m_go, INFINITE);
        ResolveHostName::Run();
    }

private:
    HANDLE m_go;
};

TEST_F(Resolver, AccessorsRefuseWhileTheThreadRuns)
{
    ThreadRef<HeldResolver> resolver(new HeldResolver);
    resolver->SetHost("localhost");
    resolver->Start();
    // Each call is wrapped in a lambda so that it runs inside the loop's try block, next to the
    // exact message it must throw.
    const std::pair<const char*, std::function<void()>> accessors[] = {
        {"ResolveHostName::SetHost(): thread is running", [&] { resolver->SetHost("other"); }},
        {"ResolveHostName::Succeeded(): thread is running", [&] { (void)resolver->Succeeded(); }},
        {"ResolveHostName::GetAddresses(): thread is running", [&] { (void)resolver->GetAddresses(); }},
        {"ResolveHostName::GetErrorDesc(): thread is running", [&] { (void)resolver->GetErrorDesc(); }},
        {"ResolveHostName::GetErrorCode(): thread is running", [&] { (void)resolver->GetErrorCode(); }},
    };
    for (const auto& [text, call] : accessors) {
        try {
            call();
            // A missing refusal is recorded without leaving the test, so LetGo is still reached;
            // otherwise the thread would wait forever.
            ADD_FAILURE() << "no refusal: " << text;
        } catch (const ThreadErr& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    resolver->LetGo();
    ASSERT_EQ(WaitForSingleObject(resolver->StoppedEvent(), 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(resolver->Succeeded()); // the refused SetHost changed nothing
}

TEST_F(Resolver, OwnerMayLetGoWhileTheLookupRuns)
{
    HANDLE stopped = nullptr;
    {
        ThreadRef<ResolveHostName> resolver(new ResolveHostName);
        resolver->SetHost("localhost");
        resolver->Start();
        // The copy has its own lifetime, so it can still be waited on after the resolver's handle
        // is gone. The reference is dropped at the end of this block, perhaps in mid-lookup.
        DuplicateHandle(GetCurrentProcess(), resolver->StoppedEvent(), GetCurrentProcess(), &stopped, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    }
    ASSERT_NE(stopped, nullptr);
    // The event being set shows that the thread ran to its end without the owner's reference.
    EXPECT_EQ(WaitForSingleObject(stopped, 20000), WAIT_OBJECT_0);
    CloseHandle(stopped);
}

} // namespace
