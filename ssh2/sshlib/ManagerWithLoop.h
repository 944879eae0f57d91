// Runs one SSH connection on the calling thread over a connected socket: builds the inbound
// (meter, packet decoder, manager) and outbound (packet encoder, meter, socket sink) chains,
// sends the version line and the first KEXINIT, then loops: wait on the connection's objects
// until the nearest deadline, read what the socket holds, serve the channels (pass after pass
// while they send, their packets leaving together), re-exchange keys by age and volume, keep an
// idle connection alive. It never returns normally: every end leaves as
// an exception, after an SSH_MSG_DISCONNECT of ours where one is due. The loop holds the
// manager's loop lock except while it waits; then a thread that gave a lone channel output may
// send it itself (SendFromOtherThread), by the same rules, instead of waking the loop for it.
#pragma once

#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/VersionInfo.h"

#include "cryptopp_network/socket.h"

#include <cryptopp/hrtimer.h>

namespace SSH {

class ManagerWithLoop : public Manager {
public:
    ManagerWithLoop(Transport& transport, UserAuthHandler& authenticator);

    // The source and sink are not owned and must belong to one connected socket.
    [[noreturn]] void DoLoop(CryptoPP::SocketSource& source, CryptoPP::SocketSink& sink,
                             const VersionInfo& clientVersion);

    unsigned int GetMaxWaitObjects() const override { return 4032; }
    void OnNewKeysSent() override;
    // Sends the disconnect and gives it about a second to leave; never throws.
    void SendDisconnectAndFlush(const CauseToDisconnect& cause);

    // Hooks of the loop; the defaults do nothing.
    virtual uint32_t GetMaxWaitTime() const { return 0xFFFFFFFF; }
    virtual void OnInactivity() {}
    virtual void BeforeChannelPass() {}
    virtual void AfterChannelPass() {}

    bool m_rekeyEnabled = true;
    uint32_t m_rekeyBytes = 0x40000000; // received and sent together
    uint32_t m_rekeySeconds = 3600;
    int m_keepAliveSupport = 0;         // 0 undecided, 1 global request, 2 SSH_MSG_IGNORE only
    uint32_t m_keepAliveInterval = 60;  // seconds of silence; 0 off
    uint32_t m_keepAliveTimeout = 30;   // seconds for an answer; 0 never asks for one

protected:
    bool SendOnLoopsBehalf(Channel& channel) override;
    std::unique_ptr<PacketAhead> PrepareAhead(const std::function<std::string()>& payload) override;
    void OfferAhead(std::unique_ptr<PacketAhead> packet) override;

private:
    void Pass(CryptoPP::WaitObjectContainer& container);
    void RunChannelPasses();
    // Runs pass after pass while they send, their packets held to leave together; a pass that would
    // start with a re-exchange due, counting the held bytes as sent, is not run.
    template <class ChannelPass>
    void RunHeldPasses(ChannelPass pass);
    // True when a re-exchange is due by age, or by volume with unsentBytes counted as sent.
    bool RekeyDue(uint64_t now, uint64_t unsentBytes) const;
    unsigned long WaitLimit(uint64_t now) const;
    void RekeyIfDue(uint64_t now);
    void KeepAlive(uint64_t now, bool bytesArrived);
    void SendKeepAlive(uint64_t now);
    uint64_t Now() const;
    uint64_t MeteredBytes() const;

    CryptoPP::SocketSource* m_source = nullptr;
    CryptoPP::SocketSink* m_sink = nullptr;
    PacketEncoder* m_encoder = nullptr; // the attachment
    CryptoPP::MeterFilter* m_inMeter = nullptr;
    CryptoPP::MeterFilter* m_outMeter = nullptr;
    mutable CryptoPP::Timer m_timer;
    uint64_t m_lastKexTime = 0;
    uint64_t m_lastActivity = 0;
    bool m_keepAliveSent = false;
    uint64_t m_keepAliveSentAt = 0;
};

} // namespace SSH
