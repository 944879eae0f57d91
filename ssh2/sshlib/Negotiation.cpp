// The KEXINIT this side offers and the choice of one algorithm per category, of the handler
// that runs the exchange and, on the server side, of the host-key signer.
#include "ssh2/sshlib/Transport.h"

#include "foundation/AssertionFailed.h"
#include "ssh2/sshlib/KeyDerivation.h"
#include "ssh2/sshlib/NameList.h"
#include "ssh2/sshlib/SshErrors.h"

namespace SSH {

namespace {

// Without a comma, find returns npos and substr yields the whole list; an empty list stays empty.
std::string FirstName(const std::string& list)
{
    return list.substr(0, list.find(','));
}

} // namespace

// A handler takes part in the first exchange always, in a later one only if it allows it.
bool Transport::TakesPart(const KexHandler& handler) const
{
    return m_kexCount == 0 || handler.SupportsReexchange();
}

// The order of m_kexHandlers becomes the order of preference, which decides the outcome when this
// side is the client. A name shared by several handlers is listed once.
std::string Transport::BuildKexAlgorithmList() const
{
    std::string list;
    for (const KexHandler* handler : m_kexHandlers)
        if (TakesPart(*handler))
            NameListAppend(list, handler->m_algorithmNames);
    return list;
}

std::string Transport::BuildHostKeyAlgorithmList() const
{
    // One participating handler that can do without a host key is enough to permit "null".
    bool nullPermitted = false;
    for (const KexHandler* handler : m_kexHandlers)
        if (TakesPart(*handler) && handler->NullHostKeyPermitted()) {
            nullPermitted = true;
            break;
        }
    // A client puts "null" last. Since the client's order decides, it is chosen only when the
    // server supports none of the real host-key algorithms.
    if (m_side != SideServer)
        return nullPermitted ? m_hostKeyAlgorithms + ",null" : m_hostKeyAlgorithms;
    // A server offers "null" only when it has no signer at all, and then some participating
    // handler must permit it; with signers it offers just their algorithms.
    ASSERT((m_signers.size() > 0) || nullPermitted);
    return m_signers.empty() ? "null" : m_signerAlgorithms;
}

// The returned reference is to m_ownKexInit, which the next call overwrites. The algorithm lists
// depend on m_kexCount through TakesPart, so a re-exchange may offer fewer kex methods than the
// first exchange did.
KexInitPacket& Transport::BuildOwnKexInit()
{
    KexInitPacket packet;
    // Each KEXINIT gets a fresh random cookie.
    m_rng.GenerateBlock(packet.cookie.data(), packet.cookie.size());
    packet.SetKexAlgorithms(BuildKexAlgorithmList());
    packet.SetServerHostKeyAlgorithms(BuildHostKeyAlgorithmList());
    packet.SetEncryptionAlgorithms(m_encryptionAlgorithms, DirectionMaskBoth);
    packet.SetMacAlgorithms(m_macAlgorithms, DirectionMaskBoth);
    packet.SetCompressionAlgorithms(m_compressionAlgorithms, DirectionMaskBoth);
    m_ownKexInit = packet;
    // The stored packet is new, so a flag left from an earlier one must not count for it.
    m_ownKexInitSent = false;
    return m_ownKexInit;
}

// The client's list decides the order, whichever side this is.
std::string Transport::Choose(std::string KexInitPacket::*field) const
{
    // The same field is read from both packets, so both lists belong to one category. An empty
    // result means there is no common name.
    if (m_side == SideServer)
        return ChooseAlgorithm(m_peerKexInit.*field, m_ownKexInit.*field);
    return ChooseAlgorithm(m_ownKexInit.*field, m_peerKexInit.*field);
}

std::string Transport::NegotiatedKexAlgorithm() const
{
    return Choose(&KexInitPacket::kexAlgorithms);
}

std::string Transport::NegotiatedHostKeyAlgorithm() const
{
    return Choose(&KexInitPacket::serverHostKeyAlgorithms);
}

std::string Transport::NegotiatedEncryptionAlgorithm(int direction) const
{
    // Any direction other than client to server selects the server-to-client lists; the MAC and
    // compression variants do the same.
    return Choose(direction == DirectionClientToServer ? &KexInitPacket::encryptionClientToServer : &KexInitPacket::encryptionServerToClient);
}

std::string Transport::NegotiatedMacAlgorithm(int direction) const
{
    return Choose(direction == DirectionClientToServer ? &KexInitPacket::macClientToServer : &KexInitPacket::macServerToClient);
}

std::string Transport::NegotiatedCompressionAlgorithm(int direction) const
{
    return Choose(direction == DirectionClientToServer ? &KexInitPacket::compressionClientToServer : &KexInitPacket::compressionServerToClient);
}

// Settles the algorithms from the two stored KEXINITs, then picks the handler that runs the
// exchange and, on a server, the signer. Both packets must be in place beforehand.
void Transport::NegotiateAlgorithms()
{
    // Only the flags are cleared; the packets themselves stay, because every choice below reads
    // them.
    m_peerKexInitReceived = false;
    m_ownKexInitSent = false;

    struct Category {
        std::string negotiated;
        const char* failure;
    };
    // All eight choices are made before any is checked, and the first empty one in this order
    // gives the disconnect text. Entries 0 and 1 are read by index further down, so kex and host
    // key must stay in front.
    const Category categories[] = {
        {NegotiatedKexAlgorithm(), "failed to negotiate key exchange algorithm"},
        {NegotiatedHostKeyAlgorithm(), "failed to negotiate host key algorithm"},
        {NegotiatedEncryptionAlgorithm(DirectionClientToServer),
         "failed to negotiate client to server encryption algorithm"},
        {NegotiatedEncryptionAlgorithm(DirectionServerToClient),
         "failed to negotiate server to client encryption algorithm"},
        {NegotiatedMacAlgorithm(DirectionClientToServer), "failed to negotiate client to server MAC algorithm"},
        {NegotiatedMacAlgorithm(DirectionServerToClient), "failed to negotiate server to client MAC algorithm"},
        {NegotiatedCompressionAlgorithm(DirectionClientToServer),
         "failed to negotiate client to server compression algorithm"},
        {NegotiatedCompressionAlgorithm(DirectionServerToClient),
         "failed to negotiate server to client compression algorithm"},
    };
    for (const Category& category : categories)
        if (category.negotiated.empty())
            Disconnect(DisconnectKeyExchangeFailed, category.failure);

    // Clears what an earlier exchange selected, so that the checks below see only this exchange's
    // result.
    m_negotiatedHandler = nullptr;
    m_negotiatedSigner = nullptr;
    const std::string& kexName = categories[0].negotiated;
    // The first handler that lists the name wins, so registration order settles names shared by
    // several handlers. The winner gets its link to this transport here, before it is used.
    for (KexHandler* handler : m_kexHandlers)
        if (NameListContains(handler->m_algorithmNames, kexName)) {
            handler->m_transport = this;
            m_negotiatedHandler = handler;
            break;
        }
    if (!m_negotiatedHandler)
        Disconnect(DisconnectKeyExchangeFailed, "a kex handler for the negotiated key exchange method could not be found");

    const std::string& hostKeyName = categories[1].negotiated;
    // A client has no signer to pick, and "null" means that no host key signs; in both cases
    // m_negotiatedSigner stays null.
    if (m_side != SideServer || hostKeyName == "null")
        return;
    for (Signer* signer : m_signers)
        if (signer->AlgorithmName() == hostKeyName) {
            m_negotiatedSigner = signer;
            return;
        }
    Disconnect(DisconnectKeyExchangeFailed, "a host key for the negotiated host key algorithm could not be found");
}

// Tells whether the key exchange packet the peer sent ahead of negotiation has to be ignored. The
// result is false when its KEXINIT announced no such packet.
bool Transport::PeerGuessIsWrong() const
{
    bool wrong = false;
    if (m_peerKexInit.firstKexPacketFollows) {
        // A guess holds only if both sides put the same kex and host-key names first; a common
        // name further down is not enough. Peer "a,b" against own "b,a" does negotiate a method,
        // yet the guess is wrong. For encryption, MAC and compression any common name will do.
        const bool right =
            FirstName(m_peerKexInit.kexAlgorithms) == FirstName(m_ownKexInit.kexAlgorithms) &&
            FirstName(m_peerKexInit.serverHostKeyAlgorithms) == FirstName(m_ownKexInit.serverHostKeyAlgorithms) &&
            !NegotiatedEncryptionAlgorithm(DirectionClientToServer).empty() &&
            !NegotiatedEncryptionAlgorithm(DirectionServerToClient).empty() &&
            !NegotiatedMacAlgorithm(DirectionClientToServer).empty() &&
            !NegotiatedMacAlgorithm(DirectionServerToClient).empty() &&
            !NegotiatedCompressionAlgorithm(DirectionClientToServer).empty() &&
            !NegotiatedCompressionAlgorithm(DirectionServerToClient).empty();
        wrong = !right;
    }
    if (m_trace && m_trace->WantsTrace(TraceKind::KeyExchange))
        m_trace->WriteTrace(wrong ? "Will ignore first key exchange method packet"
                                  : "Will act on first key exchange method packet");
    return wrong;
}

} // namespace SSH
