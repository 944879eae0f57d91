// The per-connection state of the transport layer, shared by the connection manager, the packet
// encoder and decoder and the key-exchange handlers: protocol side, direction states, both
// identifications and KEXINITs, handlers, keys, preference lists, and the six packet stages.
// The manager reads and writes the public state fields directly.
#pragma once

#include "ssh2/sshlib/Cipher.h"
#include "ssh2/sshlib/Compressor.h"
#include "ssh2/sshlib/KexHandler.h"
#include "ssh2/sshlib/KexInitPacket.h"
#include "ssh2/sshlib/KeyDerivation.h"
#include "ssh2/sshlib/Mac.h"
#include "ssh2/sshlib/Signature.h"
#include "ssh2/sshlib/TraceSink.h"
#include "ssh2/sshlib/VersionInfo.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/integer.h>
#include <cryptopp/secblock.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SSH {

class Transport {
public:
    // The outgoing cipher and compressor write into byte queues of their own, which the packet
    // encoder reads; the incoming decompressor uses the default level, the outgoing compressor
    // compressionLevel (negative for the default).
    Transport(CryptoPP::RandomNumberGenerator& rng, TraceSink* trace, uint32_t maxQueuedBytes,
              uint32_t maxQueuedMessages, int compressionLevel);
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // 0 while undecided, else SideClient or SideServer.
    int ProtocolSide() const { return m_side; }
    // Fixes the side; a different side later throws CryptoPP::InvalidArgument.
    void SetProtocolSide(int side);
    // Registers a handler (not owned) after fixing the side from it.
    void AddKexHandler(KexHandler& handler);

    // Preference lists. The host-key setter fixes the client side and takes the list unchecked;
    // the others refuse (CryptoPP::InvalidArgument) a list with an unsupported or empty name and
    // keep the previous one.
    void SetHostKeyAlgorithms(const std::string& list);
    void SetEncryptionAlgorithms(const std::string& list);
    void SetMacAlgorithms(const std::string& list);
    void SetCompressionAlgorithms(const std::string& list);
    const std::string& HostKeyAlgorithms() const { return m_hostKeyAlgorithms; }
    const std::string& EncryptionAlgorithms() const { return m_encryptionAlgorithms; }
    const std::string& MacAlgorithms() const { return m_macAlgorithms; }
    const std::string& CompressionAlgorithms() const { return m_compressionAlgorithms; }

    // Protocol errors for a message on the wrong side or in the wrong state.
    void RequireClientSide() const;
    void RequireServerSide() const;
    void RequireReceiveState(int state) const;
    void RequireSendState(int state) const;

    // Stores H; the first one also becomes the session identifier.
    void SetExchangeHash(const CryptoPP::SecByteBlock& hash);

    // Negotiation of the algorithms of one exchange (RFC 4253 section 7.1).
    std::string BuildKexAlgorithmList() const;
    std::string BuildHostKeyAlgorithmList() const;
    // Fills the own KEXINIT with a new cookie and clears the own-KEXINIT-sent flag.
    KexInitPacket& BuildOwnKexInit();
    // Picks one algorithm per category, the handler and (server side) the signer; reason 3
    // when a category has nothing in common.
    void NegotiateAlgorithms();
    std::string NegotiatedKexAlgorithm() const;
    std::string NegotiatedHostKeyAlgorithm() const;
    // direction: DirectionClientToServer, any other value server to client.
    std::string NegotiatedEncryptionAlgorithm(int direction) const;
    std::string NegotiatedMacAlgorithm(int direction) const;
    std::string NegotiatedCompressionAlgorithm(int direction) const;
    // True when the peer announced a guessed key-exchange packet and the guess is wrong, so the
    // next method message is to be dropped. Writes its verdict to the trace sink.
    bool PeerGuessIsWrong() const;

    // Bytes on the wire, without MAC, of a packet holding a payload of that length.
    uint32_t PacketSizeForPayload(uint32_t payloadLength) const;
    // A payload length whose packet, without MAC, takes at most packetSize bytes; 0 when none.
    uint32_t PayloadSizeForPacket(uint32_t packetSize) const;

    CryptoPP::RandomNumberGenerator& m_rng;
    TraceSink* const m_trace;

    int m_receiveState = 0;
    int m_sendState = 0;
    VersionInfo m_serverVersion;
    VersionInfo m_ownVersion;
    uint32_t m_inSequence = 0;
    uint32_t m_outSequence = 0;
    int m_kexCount = 0;
    int m_kexKind = 0; // 0 first exchange, 1 re-exchange by this side, 2 by the peer
    bool m_kexInProgress = false;
    bool m_peerKexInitReceived = false;
    bool m_ownKexInitSent = false;
    KexInitPacket m_peerKexInit;
    KexInitPacket m_ownKexInit;
    // Both KEXINIT payloads exactly as they crossed the wire, for the exchange hash.
    std::string m_peerKexInitPayload;
    std::string m_ownKexInitPayload;
    const uint32_t m_maxQueuedBytes;
    const uint32_t m_maxQueuedMessages;
    CryptoPP::Integer m_sharedSecret;
    CryptoPP::SecByteBlock m_exchangeHash;
    CryptoPP::SecByteBlock m_sessionId;
    bool m_authServiceStarted = false;
    std::vector<KexHandler*> m_kexHandlers;
    KexHandler* m_negotiatedHandler = nullptr;
    std::vector<Signer*> m_signers;
    Signer* m_negotiatedSigner = nullptr;
    std::string m_signerAlgorithms;
    CryptoPP::SecByteBlock m_serverHostKey;
    std::string m_serverHostKeyAlgorithm;

    std::unique_ptr<Cipher> m_inCipher;
    std::unique_ptr<Cipher> m_outCipher;
    std::unique_ptr<Mac> m_inMac;
    std::unique_ptr<Mac> m_outMac;
    std::unique_ptr<Compressor> m_inCompressor;
    std::unique_ptr<Compressor> m_outCompressor;

private:
    bool TakesPart(const KexHandler& handler) const;
    std::string Choose(std::string KexInitPacket::*field) const;
    unsigned int OutgoingBlockSize() const;

    int m_side = 0;
    std::string m_hostKeyAlgorithms;
    std::string m_encryptionAlgorithms;
    std::string m_macAlgorithms;
    std::string m_compressionAlgorithms;
};

} // namespace SSH
