// "gssapi-with-mic" and "gssapi-keyex" over the security packages (part of SessionAuthenticator):
// a token exchange closed by a MIC, or only a MIC over the key exchange's context. A failure
// inside an exchange step abandons the method and goes on with the next one.
#include "ssh2/sshlib/SessionAuthenticator.h"

#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/SspiContextStep.h"

#include "foundation/Exceptions.h"

#include <cryptopp/queue.h>

#include <algorithm>

namespace SSH {

namespace {

// Room offered for a signature; MakeMic cuts the block to the length really used.
constexpr size_t kTokenBufferSize = 65536;

[[noreturn]] void GssStepFails(const std::string& text)
{
    throw AException(cpstring(text.data(), static_cast<DWORD>(text.size()), CP_UTF8));
}

std::string StatusText(SECURITY_STATUS status)
{
    const SystemError error(static_cast<DWORD>(status));
    return error.what();
}

} // namespace

// Offers the server only those configured mechanisms that are available here. There is no catch in
// this method, so its failures go to the caller as exceptions.
void SessionAuthenticator::TryGssApiWithMic(UserAuthMethodGssApiWithMic& method)
{
    // Set before anything can throw, so a failed start counts as a try too.
    m_gssApiWithMicTried = true;
    if (method.mechanisms.empty())
        GssStepFails("No GSS mechanism specified.");
    std::vector<CryptoPP::OID> usable;
    for (const CryptoPP::OID& mechanism : method.mechanisms) {
        if (IsMechanismAvailable(mechanism))
            usable.push_back(mechanism);
        else
            OnMechanismIgnored(method, mechanism);
    }
    // The narrowed list is stored because the response handler checks the server's choice against
    // it. If Kerberos and NTLM were configured and only NTLM is available, an answer naming
    // Kerberos is refused.
    method.mechanisms = usable;
    if (usable.empty())
        GssStepFails("No supported GSS mechanism specified.");
    SendUserAuth_GssApiWithMic_Request(GssUser(method.emptyUserName), usable);
}

UserAuthMethodGssApiWithMic& SessionAuthenticator::CurrentGssMethod(const char* message)
{
    // The cast gives null both when there is no current method and when it is of another kind, so
    // one test covers both.
    auto* method = dynamic_cast<UserAuthMethodGssApiWithMic*>(m_currentMethod.get());
    if (!method)
        Disconnect(DisconnectByApplication, message);
    return *method;
}

void SessionAuthenticator::GssFailed(const std::string& message)
{
    // The report needs the method that failed, so it comes before the next one is selected.
    OnGssFailed(*m_currentMethod, message);
    SelectNextMethod();
}

// Starts the token exchange for the mechanism the server picked: credentials first, then a first
// context step, whose token is either sent on or handed to FinishGssExchange.
void SessionAuthenticator::HandleUserAuth_GssApiWithMic_Response(const CryptoPP::OID& mechanism)
{
    UserAuthMethodGssApiWithMic& method = CurrentGssMethod("SSH_MSG_USERAUTH_GSSAPI_RESPONSE received unexpectedly");
    try {
        if (std::find(method.mechanisms.begin(), method.mechanisms.end(), mechanism) == method.mechanisms.end())
            GssStepFails("Unexpected " + GetMechanismName(mechanism) + " mechanism negotiated.");
        const char* package = mechanism == MechOidKerberos5() ? "Kerberos" : mechanism == MechOidNtlm() ? "NTLM" : nullptr;
        if (!package)
            GssStepFails("Unrecognized " + GetMechanismName(mechanism) + " mechanism negotiated.");
        // A new object for each negotiated mechanism, so no credentials or context of an earlier
        // attempt carry over.
        m_gssExchange = std::make_unique<GssExchange>();
        // InitializeContextStep reads the mechanism to decide whether to pass a target name, so it
        // is set before the first step.
        m_gssExchange->mechanism = mechanism;
        OnMechanismNegotiated(method, mechanism);
        AcquireCredentials(package);
        // No mutual authentication: the transport's key exchange has already authenticated the
        // server, and NTLM could not give it.
        m_gssExchange->requirements =
            ISC_REQ_CONFIDENTIALITY | ISC_REQ_INTEGRITY | (method.delegation ? ISC_REQ_DELEGATE : 0);
        CryptoPP::SecByteBlock output;
        // The null input marks the first call, made before the server has sent a token.
        if (InitializeContextStep(nullptr, output))
            FinishGssExchange(output);
        else
            SendGssToken(output);
    } catch (const TException& e) {
        GssFailed(e.what());
    }
}

void SessionAuthenticator::HandleUserAuth_GssApiWithMic_Token(const CryptoPP::SecByteBlock& token)
{
    CurrentGssMethod("SSH_MSG_USERAUTH_GSSAPI_TOKEN received unexpectedly");
    // The method can be current while the server has not yet named a mechanism.
    // InitializeContextStep would then dereference a null exchange.
    if (!m_gssExchange)
        Disconnect(DisconnectByApplication, "SSH_MSG_USERAUTH_GSSAPI_TOKEN received unexpectedly");
    try {
        CryptoPP::SecByteBlock output;
        if (InitializeContextStep(&token, output))
            FinishGssExchange(output);
        else
            SendGssToken(output);
    } catch (const TException& e) {
        GssFailed(e.what());
    }
}

void SessionAuthenticator::HandleUserAuth_GssApiWithMic_Error(uint32_t major, uint32_t minor,
                                                              const std::string& message, const std::string&)
{
    // The error is only recorded; the method stays current and nothing is sent. The text is
    // filtered before it is kept, and the language tag is dropped.
    m_gssError = std::make_shared<GssError>(GssError{major, minor, PrintableServerText(message)});
}

void SessionAuthenticator::HandleUserAuth_GssApiWithMic_ErrTok(const CryptoPP::SecByteBlock& token)
{
    m_gssErrorToken = std::make_shared<CryptoPP::SecByteBlock>(token);
}

void SessionAuthenticator::AcquireCredentials(const char* package)
{
    // The Windows function takes a non-const string, hence the writable copy. With no user and no
    // authentication data given, the credentials are those of the logged-on user.
    std::string name = package;
    const auto acquire = Secur32Dll::Proc<decltype(AcquireCredentialsHandleA)>("AcquireCredentialsHandleA");
    const SECURITY_STATUS status = acquire(nullptr, name.data(), SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr,
                                           nullptr, m_gssExchange->credentials.Handle(),
                                           &m_gssExchange->credentialsExpiry);
    if (status != SEC_E_OK)
        GssStepFails("AcquireCredentialsHandle() failed: " + StatusText(status));
}

// One InitializeSecurityContext call; true when the context is complete. Kerberos is aimed at the
// GSS-API target name in effect; NTLM takes none.
bool SessionAuthenticator::InitializeContextStep(const CryptoPP::SecByteBlock* input, CryptoPP::SecByteBlock& output)
{
    // A writable local copy, since the target name is passed on as a non-const pointer.
    std::string target = m_gssHostName;
    GssExchange& exchange = *m_gssExchange;
    const bool kerberos = exchange.mechanism == MechOidKerberos5();
    const SECURITY_STATUS status = InitializeSspiContextStep(
        exchange.credentials, exchange.context, kerberos ? target.data() : nullptr, exchange.requirements, input, output);
    // Just two results let the exchange go on: SEC_E_OK gives true, SEC_I_CONTINUE_NEEDED gives
    // false and asks for another round. Other informational codes count as failures as well.
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
        GssStepFails("InitializeSecurityContext() failed: " + StatusText(status));
    return status == SEC_E_OK;
}

void SessionAuthenticator::SendGssToken(const CryptoPP::SecByteBlock& token)
{
    // An unfinished context with nothing to send would leave both sides waiting for each other.
    if (token.empty())
        GssStepFails("InitializeSecurityContext() did not return a token to send to the server.");
    SendUserAuth_GssApiWithMic_Token(token);
}

// Signs the data the manager builds for this user and method with the given context. The user must
// be the one named in the request, or the server would check the MIC over different data.
CryptoPP::SecByteBlock SessionAuthenticator::MakeMic(SspiContext& context, const std::string& user,
                                                     const std::string& method, const std::string& failureSuffix)
{
    CryptoPP::ByteQueue queue;
    m_manager->BuildGssMicData(user, method, queue);
    CryptoPP::SecByteBlock data(static_cast<size_t>(queue.MaxRetrievable()));
    // The signing call needs the data in one contiguous block, which the queue does not promise.
    queue.Get(data.data(), data.size());
    CryptoPP::SecByteBlock mic(kTokenBufferSize);
    // The first buffer is the input, the second receives the signature; on return its cbBuffer
    // holds the length written.
    SecBuffer buffers[2] = {{static_cast<ULONG>(data.size()), SECBUFFER_DATA, data.data()},
                            {static_cast<ULONG>(mic.size()), SECBUFFER_TOKEN, mic.data()}};
    SecBufferDesc desc{SECBUFFER_VERSION, 2, buffers};
    const auto sign = Secur32Dll::Proc<decltype(MakeSignature)>("MakeSignature");
    const SECURITY_STATUS status = sign(context.Handle(), 0, &desc, 0);
    // Error codes are negative. SEC_I_RENEGOTIATE is positive, so it needs its own test.
    if (status < 0 || status == SEC_I_RENEGOTIATE)
        GssStepFails("MakeSignature() failed: " + StatusText(status) + failureSuffix);
    if (buffers[1].cbBuffer == 0)
        GssStepFails("MakeSignature() did not fail but did not return a signature.");
    // If cbBuffer comes back as 16, the 65536-byte block shrinks to its first 16 bytes.
    mic.resize(buffers[1].cbBuffer);
    return mic;
}

void SessionAuthenticator::FinishGssExchange(const CryptoPP::SecByteBlock& lastToken)
{
    UserAuthMethodGssApiWithMic& method = CurrentGssMethod("SSH_MSG_USERAUTH_GSSAPI_TOKEN received unexpectedly");
    SspiContext& context = m_gssExchange->context;
    context.SetComplete(true);
    // Without integrity protection the context cannot produce the MIC that closes the method.
    if (!context.HasAttribute(ISC_RET_INTEGRITY))
        GssStepFails("Integrity protection not available.");
    // Refused delegation is reported but does not stop the login.
    if (method.delegation && !context.HasAttribute(ISC_RET_DELEGATE))
        OnDelegationRejected(method);
    // Made before anything is sent, so a signing failure leaves the last token unsent. The token
    // then goes out ahead of the MIC, because the server needs it to complete its own context and
    // verify the MIC.
    const CryptoPP::SecByteBlock mic = MakeMic(context, GssUser(method.emptyUserName), "gssapi-with-mic", ".");
    if (!lastToken.empty())
        SendUserAuth_GssApiWithMic_Token(lastToken);
    SendUserAuth_GssApiWithMic_Mic(mic);
}

// Returns true once the request is sent, false when a step inside the try failed and was reported.
// The method passed in must be a UserAuthMethodGssApiKeyex, since the cast is unchecked.
bool SessionAuthenticator::TryGssApiKeyex(const UserAuthMethodPtr& method)
{
    m_gssApiKeyexTried = true;
    // A copy, so the failure report does not depend on what the steps below do to the method
    // object.
    const UserAuthMethodGssApiKeyex reported(static_cast<const UserAuthMethodGssApiKeyex&>(*method));
    // This context comes from the key exchange, not from m_gssExchange. The test stands outside
    // the try, so its failure leaves as an exception instead of false.
    if (!m_gssContext.IsComplete())
        GssStepFails("Authentication method not available.");
    try {
        ReleasePendingReplies();
        m_currentMethod = method;
        const CryptoPP::SecByteBlock mic =
            MakeMic(m_gssContext, GssUser(reported.emptyUserName), "gssapi-keyex", "");
        SendUserAuth_GssApiKeyex(GssUser(reported.emptyUserName), mic);
        ReleaseInfoRequest();
        return true;
    } catch (const TException& e) {
        OnKeyexFailed(reported, e.what());
        return false;
    }
}

} // namespace SSH
