// ViewerLink: connecting and building the chains.
#include "gorvat/ViewerLink.h"

#include "gorvat/XolErrors.h"

#include "wembic/DeMultiplexer.h"
#include "wembic/Multiplexer.h"

#include <crypto++/channels.h>

namespace xol {
namespace {

// The address is in host byte order, with 0x7F as its first octet: 127.0.0.1.
constexpr DWORD kLoopback = 0x7F000001;
constexpr size_t kSinkBufferSize = 16384;

} // namespace

ViewerLink::ViewerLink(unsigned port)
{
    m_socket.m_target.SetIP4(kLoopback, port);
    // StartConnect and Advance return true once the attempt is over, whether it succeeded or
    // failed, so the outcome is read from m_state afterwards. The wait container is built anew for
    // each pass.
    for (bool over = m_socket.StartConnect(); !over; over = m_socket.Advance()) {
        CryptoPP::WaitObjectContainer waits;
        m_socket.GetWaitObjects(waits, CryptoPP::CallStack("ViewerLink() - connecting", nullptr));
        waits.Wait(INFINITE);
    }
    if (m_socket.m_state != PlainConnectingSocket::CS_CONNECTED)
        throw XolSystemError("Connection attempt", m_socket.m_errorCode);
    const char noDelay = 1;
    // Without this, Nagle's algorithm could hold a small packet, such as a key event, until
    // earlier data is acknowledged.
    setsockopt(m_socket.m_source.GetSocket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, 1);

    m_socket.m_sink.SetMaxBufferSize(kSinkBufferSize);
    m_socket.m_sink.SetAutoFlushBound(kSinkBufferSize);
    // The encoder owns the Multiplexer and the Redirector, but a Redirector does not own its
    // target: the sink stays part of m_socket.
    m_encoder = std::make_unique<XolPacketEncoder>(false, new Multiplexer(new CryptoPP::Redirector(m_socket.m_sink)));
    auto* routes = new CryptoPP::ChannelSwitch;
    // The route refers to m_decoder without owning it.
    routes->AddRoute(CryptoPP::DEFAULT_CHANNEL, m_decoder, CryptoPP::DEFAULT_CHANNEL);
    m_socket.m_source.Detach(new DeMultiplexer(routes));
}

bool ViewerLink::PumpReceived()
{
    try {
        CryptoPP::lword bytes = CryptoPP::LWORD_MAX;
        m_socket.m_source.GeneralPump2(bytes, false, 0);
    } catch (const CryptoPP::Socket::Err& error) {
        // A reset counts as the end of the connection, like an orderly close.
        if (DWORD(error.GetErrorCode()) == WSAECONNRESET)
            return true;
        throw;
    }
    return m_socket.m_source.SourceExhausted();
}

void ViewerLink::GetWaitObjects(CryptoPP::WaitObjectContainer& container)
{
    m_socket.m_source.GetWaitObjects(container, CryptoPP::CallStack("main() - source", nullptr));
    m_encoder->GetWaitObjects(container, CryptoPP::CallStack("main() - sink", nullptr));
}

} // namespace xol
