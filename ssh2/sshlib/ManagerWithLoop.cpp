#include "ssh2/sshlib/ManagerWithLoop.h"

#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/PacketDecoder.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/VersionExchange.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace SSH {

namespace {

constexpr size_t kSinkMaxBuffer = 0x400000;
constexpr size_t kSinkAutoFlushBound = 32768;
// As much as the socket source takes in one receive: a few packets of a bulk transfer.
constexpr CryptoPP::lword kPumpLimit = 65536;
// Channel passes repeat within one loop pass while they send, until this much is held: a bulk
// transfer's packets then leave in one send per loop pass, with one receive before them.
constexpr size_t kHeldPacketsLimit = 65536;
// ... or until building them took this long: a slow cipher's packet leaves as soon as it is ready,
// as the peer can start on it only once it has it whole, and one send per packet costs little
// beside its encryption.
constexpr auto kHeldPacketsTime = std::chrono::microseconds(200);
// More than the passes on a channel's behalf can send at once (the held limit, and one more
// packet of the largest budget before the limit is seen).
constexpr uint64_t kOnBehalfRekeyMargin = 2 * kHeldPacketsLimit;
constexpr unsigned long kDisconnectFlushMs = 1000;

// Any answer to a keep-alive will do. Stateless and static: a request still pending when the
// manager is destroyed is released by the base destructor, after the derived members are gone.
class KeepAliveReplyHandler : public GlobalRequestHandler {
public:
    bool CountsAsActivity() const override { return false; }
    void OnReply(Manager&, bool, CryptoPP::BufferedTransformation&) override {}
    void Release() override {}
};

KeepAliveReplyHandler g_keepAliveHandler;

const CauseToDisconnect& ByApplication()
{
    static const CauseToDisconnect cause(DisconnectByApplication, "", "en");
    return cause;
}

} // namespace

ManagerWithLoop::ManagerWithLoop(Transport& transport, UserAuthHandler& authenticator)
    : Manager(transport, authenticator, nullptr), m_timer(CryptoPP::TimerBase::MILLISECONDS)
{
}

uint64_t ManagerWithLoop::Now() const
{
    return static_cast<uint64_t>(m_timer.ElapsedTimeAsDouble());
}

uint64_t ManagerWithLoop::MeteredBytes() const
{
    return m_inMeter->GetTotalBytes() + m_outMeter->GetTotalBytes();
}

void ManagerWithLoop::OnNewKeysSent()
{
    m_lastKexTime = Now();
    m_inMeter->ResetMeter();
    m_outMeter->ResetMeter();
}

void ManagerWithLoop::DoLoop(CryptoPP::SocketSource& source, CryptoPP::SocketSink& sink,
                             const VersionInfo& clientVersion)
{
    m_source = &source;
    m_sink = &sink;
    const char noDelay = 1;
    setsockopt(source.GetSocket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, 1);
    m_inMeter = new CryptoPP::MeterFilter(
        new PacketDecoder(GetTransport(), new CryptoPP::Redirector(*this, CryptoPP::Redirector::PASS_EVERYTHING)));
    std::unique_ptr<CryptoPP::BufferedTransformation> inbound(m_inMeter);
    sink.SetMaxBufferSize(kSinkMaxBuffer);
    sink.SetAutoFlushBound(kSinkAutoFlushBound);
    m_outMeter = new CryptoPP::MeterFilter(new CryptoPP::Redirector(sink, CryptoPP::Redirector::PASS_EVERYTHING));
    m_encoder = new PacketEncoder(GetTransport(), m_outMeter);
    Detach(m_encoder);

    std::unique_lock<std::mutex> loopLock(m_loopLock);
    m_loopThread = std::this_thread::get_id();
    m_loopRunning = true;
    // Destroyed before the lock is left, however the loop ends.
    struct Stopped {
        ~Stopped() { running = false; }
        bool& running;
    } stopped{m_loopRunning};
    try {
        m_timer.StartTimer();
        m_sinkInfo = &sink;
        SendVersionLine(GetTransport(), Output(), clientVersion);
        SendKexInit(false);
        sink.Flush(false, -1, false);
        source.AttachedTransformation()->TransferAllTo(*inbound);
        source.Detach(inbound.release());
        CryptoPP::WaitObjectContainer container(nullptr);
        for (;;)
            Pass(container);
    } catch (const CauseToDisconnect& cause) {
        SendDisconnectAndFlush(cause);
        throw;
    } catch (const CryptoPP::Socket::Err& e) {
        if (e.GetErrorCode() == WSAECONNRESET)
            throw RemoteDisconnect();
        SendDisconnectAndFlush(ByApplication());
        throw;
    } catch (const RemoteDisconnect&) {
        throw;
    } catch (...) {
        SendDisconnectAndFlush(ByApplication());
        throw;
    }
}

unsigned long ManagerWithLoop::WaitLimit(uint64_t now) const
{
    uint64_t limit = GetMaxWaitTime();
    const auto lowerTo = [&](uint64_t deadline) { limit = std::min(limit, deadline > now ? deadline - now : 0); };
    const Transport& t = GetTransport();
    if (m_keepAliveSent)
        lowerTo(m_keepAliveSentAt + uint64_t{m_keepAliveTimeout} * 1000);
    else if (m_keepAliveInterval != 0 && t.m_receiveState != 0)
        lowerTo(m_lastActivity + uint64_t{m_keepAliveInterval} * 1000);
    if (m_rekeyEnabled && t.m_receiveState > 3 && t.m_sendState > 2)
        lowerTo(m_lastKexTime + uint64_t{m_rekeySeconds} * 1000);
    return static_cast<unsigned long>(limit);
}

void ManagerWithLoop::Pass(CryptoPP::WaitObjectContainer& container)
{
    Transport& t = GetTransport();
    m_source->GetWaitObjects(container, CryptoPP::CallStack("ManagerWithLoop::DoLoop() - socket source", nullptr));
    {
        const unsigned long limit = WaitLimit(Now());
        // The lock is left for the wait only, and taken back however the wait ends.
        struct Released {
            explicit Released(std::mutex& lock) : released(lock) { released.unlock(); }
            ~Released() { released.lock(); }
            std::mutex& released;
        } released(m_loopLock);
        container.Wait(limit);
    }
    container.Clear();
    RethrowOtherThreadFailure();
    CheckWaitObjects();

    const CryptoPP::lword receivedBefore = m_inMeter->GetTotalBytes();
    CryptoPP::lword pumped = kPumpLimit;
    m_source->GeneralPump2(pumped, true, 0, false);
    if (t.m_receiveState == 7 || m_source->SourceExhausted())
        throw RemoteDisconnect();

    RunChannelPasses();

    const uint64_t now = Now();
    RekeyIfDue(now);
    KeepAlive(now, m_inMeter->GetTotalBytes() != receivedBefore);
    m_sink->Flush(false, -1, false);
}

// The packets of the passes are held and leave together. A pass that would start with a
// re-exchange due, counting the held bytes as sent, is not run: the exchange starts after the same
// packet as with one channel pass per loop pass.
template <class ChannelPass>
void ManagerWithLoop::RunHeldPasses(ChannelPass pass)
{
    struct Hold {
        explicit Hold(PacketEncoder& encoder) : held(encoder) { held.HoldPackets(); }
        ~Hold() { held.EndHold(); }
        PacketEncoder& held;
    } hold(*m_encoder);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const bool sent = pass();
        const size_t held = m_encoder->HeldSize();
        if (!sent || held >= kHeldPacketsLimit || RekeyDue(Now(), held) ||
            std::chrono::steady_clock::now() - start >= kHeldPacketsTime)
            break;
    }
    m_encoder->ReleasePackets();
}

void ManagerWithLoop::RunChannelPasses()
{
    RunHeldPasses([this] {
        const bool established = GetTransport().m_sendState == 4;
        if (established)
            BeforeChannelPass();
        const bool sent = ServiceChannels();
        if (established)
            AfterChannelPass();
        return sent;
    });
}

// No hooks run here: they belong to the loop's thread. Nor does a re-exchange start here: these
// passes run only while they cannot bring one due, so the packet after which one starts is always
// the loop's. What is left (output beyond the budget or the window, bytes the socket did not take)
// is the loop's too.
bool ManagerWithLoop::SendOnLoopsBehalf(Channel& channel)
{
    if (RekeyDue(Now(), kOnBehalfRekeyMargin))
        return false;
    RunHeldPasses([&] { return SendChannelOutput(channel); });
    m_sink->Flush(false, -1, false);
    return channel.QueuedOutput() == 0 && m_sink->GetCurrentBufferSize() == 0;
}

// Only while channel data may leave: the session up and no exchange of keys under way.
std::unique_ptr<PacketAhead> ManagerWithLoop::PrepareAhead(const std::function<std::string()>& payload)
{
    if (GetTransport().m_sendState != 4 || GetTransport().m_kexInProgress)
        return nullptr;
    return m_encoder->PrepareAhead(payload);
}

void ManagerWithLoop::OfferAhead(std::unique_ptr<PacketAhead> packet)
{
    m_encoder->OfferAhead(std::move(packet));
}

bool ManagerWithLoop::RekeyDue(uint64_t now, uint64_t unsentBytes) const
{
    if (!m_rekeyEnabled || GetTransport().m_kexInProgress)
        return false;
    return now - m_lastKexTime >= uint64_t{m_rekeySeconds} * 1000 || MeteredBytes() + unsentBytes >= m_rekeyBytes;
}

void ManagerWithLoop::RekeyIfDue(uint64_t now)
{
    if (RekeyDue(now, 0))
        SendKexInit(false);
}

void ManagerWithLoop::KeepAlive(uint64_t now, bool bytesArrived)
{
    Transport& t = GetTransport();
    if (bytesArrived) {
        m_lastActivity = now;
        m_keepAliveSent = false;
        if (m_keepAliveSupport == 0 && t.m_receiveState != 0)
            m_keepAliveSupport = t.ProtocolSide() == SideClient || t.m_serverVersion.IsSshlibPeer() ? 1 : 2;
        return;
    }
    if (m_keepAliveSent) {
        if (now - m_keepAliveSentAt >= uint64_t{m_keepAliveTimeout} * 1000)
            throw RemoteNotResponding();
        return;
    }
    if (m_keepAliveInterval != 0 && t.m_receiveState != 0 && now - m_lastActivity >= uint64_t{m_keepAliveInterval} * 1000) {
        OnInactivity();
        SendKeepAlive(now);
    }
}

// A request that wants an answer once the session is up; a plain SSH_MSG_IGNORE before. In a
// re-exchange of an authenticated session, where no request may go out, the peer owes the
// exchange's next message: that answers the SSH_MSG_IGNORE, so a link that dies in the exchange
// ends the session as one that dies outside it does.
void ManagerWithLoop::SendKeepAlive(uint64_t now)
{
    Transport& t = GetTransport();
    const bool established = t.m_sendState == 4;
    if (m_keepAliveTimeout != 0 && m_keepAliveSupport == 1 && (established || t.m_kexInProgress) &&
        Authenticator().m_authenticated) {
        if (!established || GlobalReplyPending())
            SendIgnore();
        else
            SendGlobalRequest(KeepAliveRequestName, "", &g_keepAliveHandler);
        m_keepAliveSent = true;
        m_keepAliveSentAt = now;
        return;
    }
    SendIgnore();
    m_lastActivity = now;
}

void ManagerWithLoop::SendDisconnectAndFlush(const CauseToDisconnect& cause)
{
    try {
        SendDisconnect(cause);
        m_sink->Put2(nullptr, 0, 1, false);
        m_sink->TimedFlush(kDisconnectFlushMs);
    } catch (...) {
    }
}

} // namespace SSH
