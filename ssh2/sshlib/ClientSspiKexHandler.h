// Client side of GSS-API authenticated Diffie-Hellman key exchange (RFC 4462 section 2) with the
// Kerberos 5 mechanism over the "Kerberos" security package: group 1 or a group the server
// chooses. The security context authenticates the server, so a host key is optional ("null" may
// be negotiated); once complete, with mutual authentication and integrity, it stays in the context
// holder for "gssapi-keyex" user authentication until the next exchange.
#pragma once

#include "ssh2/sshlib/DhAgreement.h"
#include "ssh2/sshlib/GssKexFailureReporter.h"
#include "ssh2/sshlib/HostKeyHandler.h"
#include "ssh2/sshlib/KexHandler.h"

#include "foundation/TextClasses.h"
#include "mulib/Secur32Dll.h"

#include <cryptopp/sha.h>

#include <optional>

namespace SSH {

// The suffix is the Base64 form of the MD5 digest of the Kerberos 5 mechanism's DER encoding.
inline constexpr char GssGroup1Sha1Method[] = "gss-group1-sha1-toWM5Slw5Ew8Mqkay+al2g==";
inline constexpr char GssGexSha1Method[] = "gss-gex-sha1-toWM5Slw5Ew8Mqkay+al2g==";

inline constexpr CryptoPP::byte MsgKexGssInit = 30;
inline constexpr CryptoPP::byte MsgKexGssContinue = 31;
inline constexpr CryptoPP::byte MsgKexGssComplete = 32;
inline constexpr CryptoPP::byte MsgKexGssHostKey = 33;
inline constexpr CryptoPP::byte MsgKexGssError = 34;
inline constexpr CryptoPP::byte MsgKexGssGroupReq = 40;
inline constexpr CryptoPP::byte MsgKexGssGroup = 41;

class ClientSspiKexHandler : public DhGroupExchangeParams {
public:
    // host: the server's host name as configured (UTF-8; not valid UTF-8 counts as empty), the
    // Kerberos target being "host/" + host. hostKeys and failures are not owned and must outlive
    // the handler.
    ClientSspiKexHandler(const std::string& host, bool delegation, HostKeyHandler& hostKeys,
                         GssKexFailureReporter& failures);

    // Both methods, group exchange first, when a Kerberos context towards the host can be started
    // with the user's credentials; else empty. The probe runs on the first call only.
    std::string AlgorithmNames() const override;
    int Side() const override { return SideClient; }
    bool NullHostKeyPermitted() const override { return true; }
    void BeginKex(CryptoPP::BufferedTransformation& out) override;
    bool ProcessMessage(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out) override;
    CryptoPP::HashTransformation& Result() override { return m_hash; }

    // Makes the exchanges build their context in this holder (the authenticator's), which must
    // outlive the handler's use of it.
    void UseContext(SspiContext& context) { m_context = &context; }
    // The context requests of the current exchange.
    ULONG ContextRequest() const { return m_contextRequest; }

private:
    using MessageStep = bool (ClientSspiKexHandler::*)(CryptoPP::BufferedTransformation&,
                                                        CryptoPP::BufferedTransformation&);

    void AcquireCredentials();
    void SendInit(CryptoPP::BufferedTransformation& out);
    // One context step; the output token cut to its length. Raises on a failing status.
    SECURITY_STATUS InitializeStep(const CryptoPP::SecByteBlock* input, CryptoPP::SecByteBlock& output);
    void ProcessToken(const CryptoPP::SecByteBlock& token, bool fromComplete, CryptoPP::BufferedTransformation& out);
    void OnContextComplete();
    bool ReceiveContinue(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out);
    bool ReceiveComplete(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out);
    bool ReceiveHostKey(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out);
    bool ReceiveError(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out);
    void VerifyMic(const CryptoPP::SecByteBlock& hash, CryptoPP::SecByteBlock& mic);

    cpstring m_host;
    bool m_delegation;
    HostKeyHandler& m_hostKeys;
    GssKexFailureReporter& m_failures;
    DhAgreement m_dh;
    CryptoPP::SHA1 m_hash;
    ULONG m_contextRequest = 0;
    SspiCredentials m_credentials;
    TimeStamp m_credentialsExpiry{};
    SspiContext m_ownContext;
    SspiContext* m_context = &m_ownContext;
    bool m_hostKeyReceived = false; // an SSH_MSG_KEXGSS_HOSTKEY arrived in the current exchange
    mutable std::optional<std::string> m_names;
};

} // namespace SSH
