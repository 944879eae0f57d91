/*
 * Runs the client's half of the exchange by driving two things side by side: a security context
 * fed with the server's tokens and a Diffie-Hellman agreement. BeginKex resets the per-exchange
 * state and sends either the first token with the public value or a request for a group;
 * ProcessMessage then takes one server message per call and returns true once
 * SSH_MSG_KEXGSS_COMPLETE has been verified. Each token goes through InitializeStep, whose status
 * and output decide whether another message goes out. The context must be complete before the MIC
 * over the exchange hash is checked, and the transport receives the hash after that check.
 */
#include "ssh2/sshlib/ClientSspiKexHandler.h"

#include "ssh2/sshlib/DhGroups.h"
#include "ssh2/sshlib/SessionAuthenticator.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/SspiContextStep.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/Wire.h"

#include "foundation/Exceptions.h"
#include "foundation/TextConversion.h"

#include <cryptopp/queue.h>

namespace SSH {

namespace {

// Asking for an attribute does not guarantee it, so OnContextComplete tests mutual authentication
// and integrity again on the finished context.
constexpr ULONG kContextRequest = ISC_REQ_MUTUAL_AUTH | ISC_REQ_CONFIDENTIALITY | ISC_REQ_INTEGRITY;

struct GssMethod {
    const char* name;
    // True when the server supplies the group, which puts one more round trip before the first
    // token.
    bool groupExchange;
};

const GssMethod kMethods[] = {
    {GssGexSha1Method, true},
    {GssGroup1Sha1Method, false},
};

// Used for failures on this side, such as a system call that did not work; breaches of the
// protocol by the server go through Disconnect with a reason code instead.
[[noreturn]] void Fail(const std::string& text)
{
    throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, text);
}

std::string StatusText(SECURITY_STATUS status)
{
    // The status is a signed 32-bit value and the cast keeps its bits: -2146893044 becomes
    // 0x8009030C, the form in which system messages are looked up.
    return SystemError(static_cast<DWORD>(status)).what();
}

const GssMethod& NegotiatedMethod(const std::string& negotiated)
{
    for (const GssMethod& method : kMethods)
        if (negotiated == method.name)
            return method;
    Fail("SspiKexHandler: key exchange algorithm unsupported");
}

cpstring AnsiHost(const std::string& host)
{
    utf8string text;
    text.assign(host);
    // Checked before the conversion, so that malformed bytes give an empty name instead of being
    // converted into some other one.
    if (!text.IsValid())
        return cpstring(CP_ACP);
    return ToCodePageString(text, CP_ACP);
}

} // namespace

ClientSspiKexHandler::ClientSspiKexHandler(const std::string& host, bool delegation, HostKeyHandler& hostKeys,
                                           GssKexFailureReporter& failures)
    : m_host(AnsiHost(host)), m_delegation(delegation), m_hostKeys(hostKeys), m_failures(failures)
{
    // These limits are used three times: in the group request, in ReceiveGroup and in the exchange
    // hash. They must therefore not change while an exchange is running. ReceiveGroup enforces the
    // minimum and maximum, so a 1023-bit prime is refused, while the preferred size is a wish: a
    // 1024-bit prime passes the size check.
    m_minModulusBits = 1024;
    m_preferredModulusBits = 2048;
    m_maxModulusBits = 8192;
}

std::string ClientSspiKexHandler::AlgorithmNames() const
{
    // The optional tells "not probed yet" from "probed without success", which is stored as an
    // empty string; testing for an empty string instead would repeat a failed probe on each call.
    if (!m_names)
        m_names = Secur32Dll::TryKerberosContext(m_host)
                      ? std::string(GssGexSha1Method) + "," + GssGroup1Sha1Method
                      : std::string();
    return *m_names;
}

void ClientSspiKexHandler::BeginKex(CryptoPP::BufferedTransformation& out)
{
    // A flag left over from an earlier exchange would make ReceiveHostKey refuse the new key, and
    // would put the old key into the hash if none is sent this time.
    m_hostKeyReceived = false;
    m_groupExchange = NegotiatedMethod(m_transport->NegotiatedKexAlgorithm()).groupExchange;
    AcquireCredentials();
    // With the fixed group nothing has to be awaited, so the token and public value go out at
    // once.
    if (!m_groupExchange) {
        m_dh.SetGroup(DhGroup1.prime, DhGroup1.generator);
        SendInit(out);
        return;
    }
    // ProcessMessage waits for SSH_MSG_KEXGSS_GROUP as long as HasGroup() is false, so a group
    // from an earlier exchange must not count here.
    m_dh.AwaitGroup();
    WriteByte(out, MsgKexGssGroupReq);
    WriteUint32(out, m_minModulusBits);
    WriteUint32(out, m_preferredModulusBits);
    WriteUint32(out, m_maxModulusBits);
    out.MessageEnd();
}

// Drops the previous exchange's credentials and context (which ends "gssapi-keyex" for it).
void ClientSspiKexHandler::AcquireCredentials()
{
    m_credentials.Free();
    m_credentialsExpiry = TimeStamp{};
    m_context->Free();
    // A local string because the ANSI function takes a pointer to non-const characters.
    std::string package = "Kerberos";
    const auto acquire = Secur32Dll::Proc<decltype(AcquireCredentialsHandleA)>("AcquireCredentialsHandleA");
    // The null principal and null authentication data select the credentials of the logged-on
    // user.
    const SECURITY_STATUS status = acquire(nullptr, package.data(), SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr,
                                           nullptr, m_credentials.Handle(), &m_credentialsExpiry);
    if (status != SEC_E_OK)
        Fail("SspiKexHandler: the system function AcquireCredentialsHandle() failed: " + StatusText(status));
}

// A null input marks the first step; later steps pass the server's latest token.
SECURITY_STATUS ClientSspiKexHandler::InitializeStep(const CryptoPP::SecByteBlock* input,
                                                     CryptoPP::SecByteBlock& output)
{
    // For the host "alpha" the target is "host/alpha". It is a local copy because the step takes a
    // writable pointer.
    std::string target = "host/" + std::string(m_host);
    const SECURITY_STATUS status =
        InitializeSspiContextStep(m_credentials, *m_context, target.data(), m_contextRequest, input, output);
    // Other informational statuses count as failures too, although they are not error codes,
    // because the callers handle just these two outcomes.
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
        Fail("ClientSspiKexHandler: the system function InitializeSecurityContext() failed: " + StatusText(status));
    return status;
}

// A first step that gives no token leaves nothing to start the exchange with, complete or not.
void ClientSspiKexHandler::SendInit(CryptoPP::BufferedTransformation& out)
{
    // Needs a group: BeginKex or ReceiveGroup has set it by now. The reference points into m_dh
    // and is still valid when the value is written below.
    const CryptoPP::Integer& e = m_dh.GenerateKeyPair(m_transport->m_rng);
    // Stored before the first step because InitializeStep passes the same flags on every step of
    // the exchange.
    m_contextRequest = kContextRequest | (m_delegation ? ISC_REQ_DELEGATE : 0);
    CryptoPP::SecByteBlock token;
    // The context may finish on the first step. The token must still reach the server, but any
    // token the server then sends is refused.
    if (InitializeStep(nullptr, token) == SEC_E_OK)
        OnContextComplete();
    if (token.empty())
        Fail("ClientSspiKexHandler: InitializeSecurityContext() did not return a token to send to the server");
    WriteByte(out, MsgKexGssInit);
    WriteByteBlock(out, token);
    WriteMpint(out, e);
    out.MessageEnd();
}

void ClientSspiKexHandler::OnContextComplete()
{
    m_context->SetComplete(true);
    // A host key is optional in this exchange, so mutual authentication is what proves the
    // server's identity.
    if (!m_context->HasAttribute(ISC_RET_MUTUAL_AUTH))
        Disconnect(DisconnectKeyExchangeFailed, "mutual authentication not established");
    // VerifyMic depends on the context's integrity service.
    if (!m_context->HasAttribute(ISC_RET_INTEGRITY))
        Disconnect(DisconnectKeyExchangeFailed, "integrity protection not available");
}

// After a CONTINUE message, an output token is sent on, and no output is accepted if the context
// is now complete. After a COMPLETE message the server expects nothing more, so the context must
// be complete and the output empty; out then stays unwritten.
void ClientSspiKexHandler::ProcessToken(const CryptoPP::SecByteBlock& token, bool fromComplete,
                                        CryptoPP::BufferedTransformation& out)
{
    CryptoPP::SecByteBlock output;
    const SECURITY_STATUS status = InitializeStep(&token, output);
    if (status == SEC_E_OK)
        OnContextComplete();
    else if (fromComplete)
        Disconnect(DisconnectKeyExchangeFailed,
                   "security context still incomplete after processing SSH_MSG_KEXGSS_COMPLETE");
    // Tested independently of the status: the step that completes the context can still produce a
    // token which the server needs to complete its own.
    if (!output.empty()) {
        if (fromComplete)
            Disconnect(DisconnectKeyExchangeFailed,
                       "output token still pending after processing SSH_MSG_KEXGSS_COMPLETE");
        WriteByte(out, MsgKexGssContinue);
        WriteByteBlock(out, output);
        out.MessageEnd();
    } else if (status == SEC_I_CONTINUE_NEEDED) {
        Disconnect(DisconnectKeyExchangeFailed, "security context incomplete and no output token to send");
    }
}

bool ClientSspiKexHandler::ProcessMessage(CryptoPP::BufferedTransformation& message,
                                          CryptoPP::BufferedTransformation& out)
{
    // In a group exchange no other message is accepted until the group has arrived. SendInit
    // follows in the same call because the key pair depends on that group.
    if (m_groupExchange && !m_dh.HasGroup()) {
        ExpectMessageNumber(message, MsgKexGssGroup);
        m_dh.ReceiveGroup(message, *this, m_transport->m_rng);
        SendInit(out);
        return false;
    }
    static const struct {
        CryptoPP::byte number;
        MessageStep step;
    } kSteps[] = {
        {MsgKexGssContinue, &ClientSspiKexHandler::ReceiveContinue},
        {MsgKexGssComplete, &ClientSspiKexHandler::ReceiveComplete},
        {MsgKexGssHostKey, &ClientSspiKexHandler::ReceiveHostKey},
        {MsgKexGssError, &ClientSspiKexHandler::ReceiveError},
    };
    CryptoPP::byte number = 0;
    ReadByte(message, number);
    for (const auto& entry : kSteps)
        if (entry.number == number)
            return (this->*entry.step)(message, out);
    Disconnect(DisconnectProtocolError, "unexpected message number " + std::to_string(number) +
                                            ", should be SSH_MSG_KEXGSS_HOSTKEY or SSH_MSG_KEXGSS_CONTINUE or "
                                            "SSH_MSG_KEXGSS_ERROR or SSH_MSG_KEXGSS_COMPLETE");
}

bool ClientSspiKexHandler::ReceiveContinue(CryptoPP::BufferedTransformation& message,
                                           CryptoPP::BufferedTransformation& out)
{
    if (m_context->IsComplete())
        Disconnect(DisconnectProtocolError, "Inappropriate SSH_MSG_KEXGSS_CONTINUE, security context already complete");
    CryptoPP::SecByteBlock token;
    ReadBlockString(message, token);
    ProcessToken(token, false, out);
    return false;
}

bool ClientSspiKexHandler::ReceiveHostKey(CryptoPP::BufferedTransformation& message,
                                          CryptoPP::BufferedTransformation&)
{
    if (m_hostKeyReceived)
        Disconnect(DisconnectProtocolError, "SSH_MSG_KEXGSS_HOSTKEY already received during this key exchange");
    const std::string negotiated = m_transport->NegotiatedHostKeyAlgorithm();
    if (negotiated == "null")
        Disconnect(DisconnectProtocolError,
                   "SSH_MSG_KEXGSS_HOSTKEY received, but the negotiated host key algorithm is 'null'");
    CryptoPP::SecByteBlock keyBlob;
    ReadBlockString(message, keyBlob);
    // The name is read from a copy, so keyBlob stays whole for the exchange hash. An "ssh-rsa"
    // blob, for example, starts with the length 7 and those seven characters.
    CryptoPP::ByteQueue keyFields;
    keyFields.Put(keyBlob.data(), keyBlob.size());
    std::string algorithm;
    ReadString(keyFields, algorithm);
    if (algorithm != negotiated)
        Disconnect(DisconnectProtocolError, "invalid host key algorithm");
    m_transport->m_serverHostKey = keyBlob;
    m_transport->m_serverHostKeyAlgorithm = algorithm;
    m_hostKeyReceived = true;
    return false;
}

// Reported, not failed: the server ends the connection.
bool ClientSspiKexHandler::ReceiveError(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation&)
{
    uint32_t majorStatus = 0;
    uint32_t minorStatus = 0;
    std::string text;
    std::string language;
    ReadUint32(message, majorStatus);
    ReadUint32(message, minorStatus);
    ReadString(message, text);
    ReadString(message, language);
    // The server chose both strings, so they pass through PrintableServerText before they reach
    // the reporter.
    m_failures.OnKexFailure(majorStatus, minorStatus, PrintableServerText(text), PrintableServerText(language));
    return false;
}

bool ClientSspiKexHandler::ReceiveComplete(CryptoPP::BufferedTransformation& message,
                                           CryptoPP::BufferedTransformation& out)
{
    CryptoPP::Integer f;
    CryptoPP::SecByteBlock mic;
    bool tokenFollows = false;
    ReadMpint(message, f);
    ReadBlockString(message, mic);
    ReadBoolean(message, tokenFollows);
    // A token must be present exactly when the context is still incomplete; both other
    // combinations disconnect. Past this block the context is complete, which VerifyMic relies on.
    if (tokenFollows) {
        if (m_context->IsComplete())
            Disconnect(DisconnectProtocolError,
                       "Received SSH_MSG_KEXGSS_COMPLETE with output token when security context already complete");
        CryptoPP::SecByteBlock token;
        ReadBlockString(message, token);
        ProcessToken(token, true, out);
    } else if (!m_context->IsComplete()) {
        Disconnect(DisconnectProtocolError,
                   "Received SSH_MSG_KEXGSS_COMPLETE without output token when security context not yet complete");
    }
    Transport& transport = *m_transport;
    // Without a host key K_S is empty; a key accepted in an earlier exchange stays the
    // connection's.
    const CryptoPP::SecByteBlock noHostKey;
    // A server's own group need not have its generator in the subgroup of order (p-1)/2.
    m_dh.Agree(f, transport, m_groupExchange ? ServerValueCheck::Range : ServerValueCheck::Subgroup);
    // Agree has to run first, since it stores the server's value and the shared secret that are
    // hashed here.
    const CryptoPP::SecByteBlock hash = m_dh.ComputeExchangeHash(
        m_hash, transport, m_hostKeyReceived ? transport.m_serverHostKey : noHostKey, *this);
    // Must precede SetExchangeHash, so that a hash the server has not vouched for is never set on
    // the transport.
    VerifyMic(hash, mic);
    transport.SetExchangeHash(hash);
    // The context has authenticated the server; the handler only learns the key.
    if (m_hostKeyReceived)
        m_hostKeys.CheckHostKey(CryptoPP::SecByteBlock(transport.m_serverHostKey),
                                transport.m_serverHostKeyAlgorithm, true);
    return true;
}

void ClientSspiKexHandler::VerifyMic(const CryptoPP::SecByteBlock& hash, CryptoPP::SecByteBlock& mic)
{
    // Copied because SecBuffer holds a non-const pointer while the caller's hash is const.
    CryptoPP::SecByteBlock data(hash);
    // The signed message is the raw SHA-1 exchange hash, 20 bytes, and the server's MIC goes in as
    // the token.
    SecBuffer buffers[2] = {{static_cast<ULONG>(data.size()), SECBUFFER_DATA, data.data()},
                            {static_cast<ULONG>(mic.size()), SECBUFFER_TOKEN | SECBUFFER_READONLY, mic.data()}};
    SecBufferDesc desc{SECBUFFER_VERSION, 2, buffers};
    ULONG quality = 0;
    const auto verify = Secur32Dll::Proc<decltype(::VerifySignature)>("VerifySignature");
    // Any status but SEC_E_OK ends the connection, including one that reports a token out of
    // sequence.
    if (verify(m_context->Handle(), &desc, 0, &quality) != SEC_E_OK)
        Disconnect(DisconnectKeyExchangeFailed, "MIC verification failed");
}

} // namespace SSH
