#include "ssh2/sshlib/SessionAuthenticator.h"

#include "ssh2/sshlib/NameList.h"
#include "ssh2/sshlib/SshErrors.h"

namespace SSH {

namespace {

constexpr const char* kBaseMethods[] = {"none", "publickey", "password", "keyboard-interactive"};

std::string BlobKey(const CryptoPP::SecByteBlock& blob)
{
    return std::string(reinterpret_cast<const char*>(blob.data()), blob.size());
}

bool IsC1Control(unsigned char lead, unsigned char next)
{
    return lead == 0xC2 && next >= 0x80 && next <= 0x9F;
}

} // namespace

const CryptoPP::OID& MechOidKerberos5()
{
    static const CryptoPP::OID oid = CryptoPP::OID(1) + 2 + 840 + 113554 + 1 + 2 + 2;
    return oid;
}

const CryptoPP::OID& MechOidNtlm()
{
    static const CryptoPP::OID oid = CryptoPP::OID(1) + 3 + 6 + 1 + 4 + 1 + 311 + 2 + 2 + 10;
    return oid;
}

std::string PrintableServerText(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == '\r' && next == '\n') {
            kept += "\r\n";
            ++i;
        } else if (IsC1Control(c, next)) {
            ++i;
        } else if (c == '\t' || c == '\n' || (c >= 0x20 && c != 0x7F)) {
            kept += static_cast<char>(c);
        }
    }
    return kept;
}

SessionAuthenticator::SessionAuthenticator(std::string host, uint32_t port, std::string user,
                                           std::vector<UserAuthMethodPtr> methods, UiAuthSettings settings)
    : m_host(std::move(host)),
      m_port(port),
      m_user(std::move(user)),
      m_configured(std::move(methods)),
      m_settings(settings),
      m_current(std::make_shared<UserAuthMethodNone>())
{
}

const std::vector<KbdiPrompt>* SessionAuthenticator::PendingPrompts() const
{
    return m_infoRequest && m_infoRequestOutstanding ? &m_infoRequest->prompts : nullptr;
}

bool SessionAuthenticator::IsMechanismUsable(const CryptoPP::OID& mechanism) const
{
    Secur32Dll::ProbePackages();
    return (mechanism == MechOidKerberos5() && Secur32Dll::KerberosAvailable) ||
           (mechanism == MechOidNtlm() && Secur32Dll::NtlmAvailable);
}

std::string SessionAuthenticator::MechanismName(const CryptoPP::OID& mechanism) const
{
    if (mechanism == MechOidKerberos5())
        return "Kerberos 5";
    if (mechanism == MechOidNtlm())
        return "NTLM";
    std::string dotted;
    for (const CryptoPP::word32 value : mechanism.GetValues())
        dotted += (dotted.empty() ? "" : ".") + std::to_string(value);
    return "GSS (" + dotted + ")";
}

std::string SessionAuthenticator::SupportedMethods() const
{
    std::string list;
    for (const char* name : kBaseMethods)
        list += (list.empty() ? "" : ",") + std::string(name);
    if (IsMechanismUsable(MechOidKerberos5()) || IsMechanismUsable(MechOidNtlm()))
        list += ",gssapi-with-mic";
    if (IsMechanismUsable(MechOidKerberos5()))
        list += ",gssapi-keyex";
    return list;
}

// The server's remaining methods that can be tried now, in the server's order.
std::string SessionAuthenticator::AvailableMethods() const
{
    std::string usable = SupportedMethods();
    if (!m_kexContext.IsComplete())
        usable = NameListIntersect(usable, "none,publickey,password,keyboard-interactive,gssapi-with-mic");
    return NameListIntersect(m_remainingMethods, usable);
}

bool SessionAuthenticator::IsAvailable(const std::string& method) const
{
    return NameListContains(AvailableMethods(), method);
}

void SessionAuthenticator::Start()
{
    if (m_gssTarget.empty())
        m_gssTarget = m_host;
    m_remainingMethods = SupportedMethods();
    m_remainingMethods = AvailableMethods();
    SelectNextMethod();
}

UserAuthMethodPtr SessionAuthenticator::NextConfiguredMethod()
{
    while (m_nextConfigured < m_configured.size()) {
        UserAuthMethodPtr method = m_configured[m_nextConfigured++];
        if (method && IsAvailable(method->MethodName()))
            return method;
    }
    return nullptr;
}

void SessionAuthenticator::SelectNextMethod()
{
    for (;;) {
        if (m_remainingMethods.empty())
            Disconnect(DisconnectNoMoreAuthMethods, "no authentication methods remaining");
        if (NameListIntersect(m_remainingMethods, SupportedMethods()).empty())
            Disconnect(DisconnectNoMoreAuthMethods, "no supported authentication methods remaining");
        if (AvailableMethods().empty())
            Disconnect(DisconnectNoMoreAuthMethods, "no authentication methods available");
        UserAuthMethodPtr method;
        if (m_nextConfigured < m_configured.size()) {
            method = NextConfiguredMethod();
            if (!method)
                continue;
        } else {
            if (!MayQueryMethod())
                Disconnect(DisconnectNoMoreAuthMethods, "no authentication methods available");
            // A cancelled choice ends the session as a failure, never as the user's exit.
            method = QueryMethod();
            if (!method)
                Disconnect(DisconnectAuthCancelledByUser, "user authentication canceled");
        }
        if (TryMethod(method))
            return;
    }
}

void SessionAuthenticator::ReleasePendingReplies()
{
    m_gss.reset();
    m_gssError.reset();
    m_gssErrorToken.reset();
}

void SessionAuthenticator::ReleaseInfoRequest()
{
    m_infoRequest.reset();
    m_infoRequestOutstanding = false;
}

void SessionAuthenticator::Succeeded(const UserAuthMethodPtr& method)
{
    method->Succeeded();
    m_succeeded.push_back(method);
}

void SessionAuthenticator::ShowBanner(const std::string& message, const std::string&)
{
    Emit(0, message.empty() || message.back() == '\n' ? message : message + "\n");
}

void SessionAuthenticator::HandleUserAuth_Banner(const std::string& message, const std::string& language)
{
    Emit(0, "User authentication banner received from the server.");
    if (MayShowBanner())
        ShowBanner(PrintableServerText(message), PrintableServerText(language));
}

void SessionAuthenticator::HandleUserAuth_Failure(const std::string& methods, bool partialSuccess)
{
    m_lastResult = partialSuccess ? 1 : -1;
    m_remainingMethods = methods;
    if (partialSuccess) {
        Emit(0, "Authentication succeeded. Additional authentication is required. ");
        Succeeded(m_current);
        SelectNextMethod();
        return;
    }
    const std::string name = m_current->MethodName();
    if (name == "gssapi-with-mic" && m_gssError) {
        std::string text = "GSS error received. Major status: " + std::to_string(m_gssError->major) +
                           ", minor status: " + std::to_string(m_gssError->minor);
        if (!m_gssError->message.empty())
            text += ", message: " + m_gssError->message;
        if (text.back() != '.')
            text += ".";
        OnMethodFailed(text);
    } else if (auto* key = dynamic_cast<UserAuthMethodPublicKey*>(m_current.get())) {
        m_rejectedKeys[BlobKey(key->keypair->PublicBlob())] = key->keypair->PublicBlob();
        OnMethodFailed(key->sign ? "" : "The keypair has been rejected.");
    } else {
        OnMethodFailed("");
    }
    SelectNextMethod();
}

void SessionAuthenticator::HandleUserAuth_Success()
{
    m_lastResult = 0;
    Emit(0, "Authentication completed.");
    Succeeded(m_current);
    OnAuthenticated(m_succeeded);
    m_succeeded.clear();
    ReleasePendingReplies();
    ReleaseInfoRequest();
    m_current = std::make_shared<UserAuthMethodNone>();
    m_rejectedKeys.clear();
    m_acceptedKeys.clear();
    m_kexContext.Free();
}

void SessionAuthenticator::HandleUserAuth_Password_ChangeReq(const std::string& prompt, const std::string&)
{
    if (m_current->MethodName() != "password")
        Disconnect(DisconnectProtocolError, "SSH_MSG_USERAUTH_PASSWD_CHANGEREQ received unexpectedly");
    m_lastResult = 3;
    Emit(0, "Authentication succeeded. Password change has been requested. " + PrintableServerText(prompt));
    SelectNextMethod();
}

void SessionAuthenticator::HandleUserAuth_PublicKey_PkOk(const std::string&, const CryptoPP::SecByteBlock&)
{
    auto* key = dynamic_cast<UserAuthMethodPublicKey*>(m_current.get());
    if (!key)
        Disconnect(DisconnectByApplication, "SSH_MSG_USERAUTH_PK_OK received unexpectedly");
    m_lastResult = 2;
    m_acceptedKeys[BlobKey(key->keypair->PublicBlob())] = key->keypair->PublicBlob();
    Emit(0, "Authentication succeeded. The keypair has been accepted. ");
    SelectNextMethod();
}

void SessionAuthenticator::HandleUserAuth_Kbdi_InfoRequest(const std::string& name, const std::string& instruction,
                                                           const std::vector<KbdiPrompt>& prompts)
{
    if (m_current->MethodName() != "keyboard-interactive")
        Disconnect(DisconnectByApplication, "SSH_MSG_USERAUTH_INFO_REQUEST received unexpectedly");
    m_lastResult = 4;
    m_infoRequestOutstanding = true;
    InfoRequest request{PrintableServerText(name), PrintableServerText(instruction), {}};
    for (const KbdiPrompt& prompt : prompts)
        request.prompts.push_back({PrintableServerText(prompt.text), prompt.echo});
    m_infoRequest = std::move(request);
    Emit(0, "Info request " + (m_infoRequest->name.empty() ? std::string() : "'" + m_infoRequest->name + "' ") +
                "has been received.");
    SelectNextMethod();
}

void SessionAuthenticator::OnAttempt(const UserAuthMethod& method)
{
    Emit(0, "Attempting '" + method.MethodName() + "' authentication.");
}

void SessionAuthenticator::OnMethodError(const std::string& message)
{
    Emit(0, "Authentication attempt failed internally. " + message);
}

void SessionAuthenticator::OnMethodFailed(const std::string& message)
{
    Emit(1, "Authentication failed. " + message);
}

} // namespace SSH
