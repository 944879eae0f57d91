// Client side of Diffie-Hellman key exchange over SHA-1: the fixed groups 1 and 14 (RFC 4253
// section 8) and group exchange (RFC 4419). Produces K and H in the transport, sets the session
// id on the first exchange, verifies the server's signature over H before the host key is offered
// to the host-key handler, and holds later exchanges to the first exchange's host key.
#pragma once

#include "ssh2/sshlib/DhAgreement.h"
#include "ssh2/sshlib/HostKeyHandler.h"
#include "ssh2/sshlib/KexHandler.h"

#include <cryptopp/sha.h>

namespace SSH {

inline constexpr CryptoPP::byte MsgKexDhInit = 30;
inline constexpr CryptoPP::byte MsgKexDhReply = 31; // also SSH_MSG_KEX_DH_GEX_GROUP
inline constexpr CryptoPP::byte MsgKexDhGexInit = 32;
inline constexpr CryptoPP::byte MsgKexDhGexReply = 33;
inline constexpr CryptoPP::byte MsgKexDhGexRequest = 34;

class DhKexHandler : public DhGroupExchangeParams {
public:
    // The handler is not owned and must outlive the handler.
    explicit DhKexHandler(HostKeyHandler& hostKeys);

    std::string AlgorithmNames() const override;
    int Side() const override { return SideClient; }
    void BeginKex(CryptoPP::BufferedTransformation& out) override;
    bool ProcessMessage(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out) override;
    CryptoPP::HashTransformation& Result() override { return m_hash; }

private:
    bool ChooseGroup();
    void ReceiveReply(CryptoPP::BufferedTransformation& message);
    void CheckHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm) const;
    void SendInit(CryptoPP::BufferedTransformation& out);

    HostKeyHandler& m_hostKeys;
    DhAgreement m_dh;
    CryptoPP::SHA1 m_hash;
};

} // namespace SSH
