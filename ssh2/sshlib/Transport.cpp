/*
 * Holds the rules around the shared connection state: which side this is, which algorithm lists
 * are acceptable, and which messages fit the current state. Registering a handler or setting
 * host-key algorithms fixes the side, and the Require checks later compare against it, ending the
 * session through Disconnect on a mismatch. The size conversions ask the current outgoing cipher
 * on each call, so their results hold only until that cipher is replaced.
 */
#include "ssh2/sshlib/Transport.h"

#include "ssh2/sshlib/NameList.h"
#include "ssh2/sshlib/SshErrors.h"

#include <cryptopp/queue.h>

#include <algorithm>

namespace SSH {

namespace {

constexpr char kDefaultEncryption[] =
    "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc";
// Accepts "none", which the default list leaves out, so it is offered only when a caller sets it
// explicitly.
constexpr char kSupportedEncryption[] =
    "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc,none";
constexpr char kDefaultMac[] = "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96";
constexpr char kSupportedMac[] = "hmac-sha1,hmac-sha1-96,hmac-md5,hmac-md5-96,none";
constexpr char kDefaultCompression[] = "zlib,none";
constexpr char kSupportedCompression[] = "zlib,none";
constexpr char kDefaultHostKey[] = "ssh-rsa,ssh-dss";

constexpr unsigned int kMinPacketBlockSize = 8;

void SetValidatedList(std::string& target, const std::string& list, const char* supported, const char* error)
{
    if (!NameListValidate(list, supported))
        throw CryptoPP::InvalidArgument(error);
    target = list;
}

} // namespace

Transport::Transport(CryptoPP::RandomNumberGenerator& rng, TraceSink* trace, uint32_t maxQueuedBytes,
                     uint32_t maxQueuedMessages, int compressionLevel)
    : m_rng(rng),
      m_trace(trace),
      m_maxQueuedBytes(maxQueuedBytes),
      m_maxQueuedMessages(maxQueuedMessages),
      m_inCipher(std::make_unique<Cipher>()),
      m_outCipher(std::make_unique<Cipher>(new CryptoPP::ByteQueue)),
      m_inMac(std::make_unique<Mac>()),
      m_outMac(std::make_unique<Mac>()),
      m_inCompressor(std::make_unique<Compressor>(nullptr, -1)),
      m_outCompressor(std::make_unique<Compressor>(new CryptoPP::ByteQueue, compressionLevel)),
      m_hostKeyAlgorithms(kDefaultHostKey)
{
    // These defaults pass through the validating setters. The host-key default is assigned
    // directly in the initializer list instead, because its setter would fix the client side and
    // make a later server handler throw.
    SetEncryptionAlgorithms(kDefaultEncryption);
    SetMacAlgorithms(kDefaultMac);
    SetCompressionAlgorithms(kDefaultCompression);
}

void Transport::SetProtocolSide(int side)
{
    if (m_side != 0 && m_side != side)
        throw CryptoPP::InvalidArgument("Operation conflicts with previous operations determining protocol side");
    m_side = side;
}

void Transport::AddKexHandler(KexHandler& handler)
{
    // A side conflict throws here, before the handler is added, so the list never gains one from
    // the other side through this method.
    SetProtocolSide(handler.Side());
    m_kexHandlers.push_back(&handler);
}

void Transport::SetHostKeyAlgorithms(const std::string& list)
{
    SetProtocolSide(SideClient);
    m_hostKeyAlgorithms = list;
}

void Transport::SetEncryptionAlgorithms(const std::string& list)
{
    SetValidatedList(m_encryptionAlgorithms, list, kSupportedEncryption,
                     "KexInitPacket::SetEncryptionAlgorithms(): invalid algorithm list");
}

void Transport::SetMacAlgorithms(const std::string& list)
{
    SetValidatedList(m_macAlgorithms, list, kSupportedMac, "KexInitPacket::SetMacAlgorithms(): invalid algorithm list");
}

void Transport::SetCompressionAlgorithms(const std::string& list)
{
    SetValidatedList(m_compressionAlgorithms, list, kSupportedCompression,
                     "KexInitPacket::SetCompressionAlgorithms(): invalid algorithm list");
}

void Transport::RequireClientSide() const
{
    // While the side is still 0, both this check and RequireServerSide disconnect.
    if (m_side != SideClient)
        Disconnect(DisconnectProtocolError, "received packet meant for client");
}

void Transport::RequireServerSide() const
{
    if (m_side != SideServer)
        Disconnect(DisconnectProtocolError, "received packet meant for server");
}

void Transport::RequireReceiveState(int state) const
{
    if (m_receiveState != state)
        Disconnect(DisconnectProtocolError, "received packet inappropriate for current transport state");
}

void Transport::RequireSendState(int state) const
{
    if (m_sendState != state)
        Disconnect(DisconnectProtocolError, "received packet inappropriate for current transport state");
}

void Transport::SetExchangeHash(const CryptoPP::SecByteBlock& hash)
{
    m_exchangeHash = hash;
    // A re-exchange replaces the exchange hash but leaves the session identifier at its first
    // non-empty value.
    if (m_sessionId.empty())
        m_sessionId = hash;
}

unsigned int Transport::OutgoingBlockSize() const
{
    return std::max(kMinPacketBlockSize, m_outCipher->BlockSize());
}

uint32_t Transport::PacketSizeForPayload(uint32_t payloadLength) const
{
    const uint64_t blockSize = OutgoingBlockSize();
    // Rounds payload plus 9 up to whole blocks: 4 length bytes, 1 padding-length byte and at least
    // 4 of padding. With 16-byte blocks, a payload of 23 gives 47 / 16 = 2 blocks, or 32 bytes,
    // and 24 gives 48.
    return static_cast<uint32_t>((uint64_t{payloadLength} + 8 + blockSize) / blockSize * blockSize);
}

uint32_t Transport::PayloadSizeForPacket(uint32_t packetSize) const
{
    const uint32_t blockSize = OutgoingBlockSize();
    const uint32_t blocks = packetSize / blockSize;
    // The zero test must come first, since blocks - 1 would wrap. The second test also keeps the
    // subtraction below from reaching zero or less. For 16-byte blocks and a packetSize of 40, two
    // whole blocks fit and the result is 16 - 8 = 8, whose packet takes 32 bytes.
    if (blocks == 0 || (blocks - 1) * blockSize + 1 <= 9)
        return 0;
    return (blocks - 1) * blockSize - 8;
}

} // namespace SSH
