// A key-exchange method runner. The transport offers the registered handlers' names in its
// KEXINIT and hands the exchange to the first handler whose names hold the negotiated method.
#pragma once

#include <cryptopp/cryptlib.h>

#include <cstdint>
#include <string>

namespace SSH {

class Transport;

inline constexpr int SideClient = 1;
inline constexpr int SideServer = 2;

class KexHandler {
public:
    virtual ~KexHandler() = default;

    // All methods the handler can run, in its preferred order.
    virtual std::string AlgorithmNames() const = 0;
    // SideClient or SideServer.
    virtual int Side() const = 0;
    // May be offered in the KEXINIT of a second or later exchange.
    virtual bool SupportsReexchange() const { return true; }
    // Can run without a server host key.
    virtual bool NullHostKeyPermitted() const { return false; }
    // Starts an exchange: resets the per-exchange state and writes the first messages into out,
    // each closed with a message end.
    virtual void BeginKex(CryptoPP::BufferedTransformation& out) = 0;
    // Handles one message (numbers 30 to 49), positioned at its number; true when the exchange
    // is complete and K, H and the checked host key are in the transport.
    virtual bool ProcessMessage(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out) = 0;
    // The hash that key derivation uses.
    virtual CryptoPP::HashTransformation& Result() = 0;

    // Set by negotiation when this handler is chosen, before BeginKex.
    Transport* m_transport = nullptr;
    // The methods this handler is offered and chosen for.
    std::string m_algorithmNames;
};

// Group sizes of a Diffie-Hellman group exchange request.
class DhGroupExchangeParams : public virtual KexHandler {
public:
    bool m_groupExchange = false;
    uint32_t m_minModulusBits = 0;
    uint32_t m_preferredModulusBits = 0;
    uint32_t m_maxModulusBits = 0;
};

} // namespace SSH
