/*
 * Drives client authentication as a loop between attempts and server answers. Start seeds the list
 * of remaining methods and SelectNextMethod makes attempts until one goes through; control then
 * returns to the caller. Each answer handled here records its outcome in m_lastResult, reports it
 * through an On operation and, unless authentication is complete, goes on to a further attempt.
 * The handlers work on m_currentMethod, so an attempt must have been made before they run. The
 * code relies on Disconnect not returning: statements after it assume that the check above them
 * has passed.
 */
#include "ssh2/sshlib/SessionAuthenticator.h"

#include "ssh2/sshlib/NameList.h"
#include "ssh2/sshlib/SshErrors.h"

#include "foundation/PublicKeyBlob.h"

namespace SSH {

namespace {

bool IsC1Control(unsigned char lead, unsigned char next)
{
    return lead == 0xC2 && next >= 0x80 && next <= 0x9F;
}

} // namespace

std::string PrintableServerText(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The last byte is paired with 0, which completes neither a CR LF nor a C1 pair, so a
        // trailing carriage return is dropped.
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Tested before the general case, which drops a carriage return. "a\r\nb\rc" becomes
        // "a\r\nbc".
        if (c == '\r' && next == '\n') {
            kept += "\r\n";
            ++i;
        } else if (IsC1Control(c, next)) {
            // Skips the second byte as well; otherwise the next pass would keep it, since it is
            // above 0x20.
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
      m_settings(settings)
{
}

void SessionAuthenticator::Start()
{
    if (m_gssHostName.empty())
        m_gssHostName = GetHost();
    // The server has not sent its list yet, so the supported methods stand in for it before
    // GetMethodsToTry supplies the starting list. The first failure answer replaces that list with
    // the server's own.
    m_remainingMethods = GetSupportedMethods();
    m_remainingMethods = GetMethodsToTry();
    SelectNextMethod();
}

UserAuthMethodPtr SessionAuthenticator::NextConfiguredMethod()
{
    while (m_nextConfigured < m_configured.size()) {
        // The index moves on before the method is checked, so a null or unlisted entry is used up
        // too and is not looked at again if the server's list changes later.
        UserAuthMethodPtr method = m_configured[m_nextConfigured++];
        if (method && IsInNameList(method->MethodName()))
            return method;
    }
    return nullptr;
}

UserAuthMethodPtr SessionAuthenticator::QueriedMethod()
{
    if (!MayQueryMethod())
        Disconnect(DisconnectNoMoreAuthMethods, "no authentication methods available");
    try {
        if (UserAuthMethodPtr method = QueryMethod())
            return method;
        // No method was returned, so the choice counts as cancelled. Should an override of Abort
        // return or throw BreakAuthQuery, control still reaches the Disconnect below, so this
        // function cannot end without a method.
        Abort();
    } catch (const BreakAuthQuery&) {
    }
    Disconnect(DisconnectAuthCancelledByUser, "user authentication canceled");
}

void SessionAuthenticator::SelectNextMethod()
{
    for (;;) {
        // The checks run again on every pass, from the widest to the narrowest, so the disconnect
        // text tells an empty list from one with nothing supported and from one with nothing left
        // to try.
        if (m_remainingMethods.empty())
            Disconnect(DisconnectNoMoreAuthMethods, "no authentication methods remaining");
        if (NameListIntersect(m_remainingMethods, GetSupportedMethods()).empty())
            Disconnect(DisconnectNoMoreAuthMethods, "no supported authentication methods remaining");
        if (GetMethodsToTry().empty())
            Disconnect(DisconnectNoMoreAuthMethods, "no authentication methods available");
        UserAuthMethodPtr method;
        if (m_nextConfigured < m_configured.size()) {
            method = NextConfiguredMethod();
            // A null result means the index has reached the end of the configured list, so the
            // next pass repeats the checks and then takes the query branch.
            if (!method)
                continue;
        } else {
            method = QueriedMethod();
        }
        // False means the attempt failed locally and no server answer will follow, so the loop
        // itself has to move on to another method.
        if (TryMethod(method))
            return;
    }
}

// A cancelled choice ends the session as a failure, never as the user's exit: a script must see
// that no session ran.
void SessionAuthenticator::Abort()
{
    Disconnect(DisconnectAuthCancelledByUser, "user authentication canceled");
}

void SessionAuthenticator::Succeeded(const UserAuthMethodPtr& method)
{
    method->Succeeded();
    // Methods accumulate over partial successes, so OnAuthenticated receives the whole chain in
    // order, for example a key followed by a password.
    m_succeeded.push_back(method);
}

void SessionAuthenticator::RejectKey(const UserKeypair& keypair)
{
    // Indexed by fingerprint, so rejecting the same key again overwrites its entry.
    m_excludedKeypairs[BubbleBabbleFingerprint(keypair.PublicBlob())] = keypair.PublicBlob();
}

void SessionAuthenticator::ShowBanner(const std::string& message, const std::string&)
{
    // Emptiness is tested first because back() on an empty string is undefined; an empty banner is
    // emitted without a line feed.
    Emit(0, message.empty() || message.back() == '\n' ? message : message + "\n");
}

void SessionAuthenticator::HandleUserAuth_Banner(const std::string& message, const std::string& language)
{
    // Receipt is reported even when the settings suppress the banner text itself.
    OnBannerReceived();
    if (MayShowBanner())
        ShowBanner(PrintableServerText(message), PrintableServerText(language));
}

void SessionAuthenticator::HandleUserAuth_Failure(const std::string& methods, bool partialSuccess)
{
    // The result and the server's new list are stored before any event is raised, so the On
    // operations and the next selection work from this answer.
    m_lastResult = partialSuccess ? ResultPartialSuccess : ResultNone;
    m_remainingMethods = methods;
    // This copy keeps the answered method alive and identifiable while the events and the next
    // attempt run, even if m_currentMethod changes.
    const UserAuthMethodPtr method = m_currentMethod;
    if (partialSuccess) {
        OnPartialSuccess(*method);
        // A partial success completes this method though the message is a failure: it is recorded
        // and a further method is chosen.
        Succeeded(method);
        SelectNextMethod();
        return;
    }
    const std::string name = method->MethodName();
    if (name == "gssapi-keyex") {
        OnKeyexFailed(*method, "");
    } else if (name == "gssapi-with-mic") {
        // The most detailed cause wins: an error status first, then an error token, then a plain
        // failure.
        if (m_gssError)
            OnGssFailedWithError(*method, *m_gssError);
        else if (m_gssErrorToken)
            OnGssFailedWithErrorToken(*method, *m_gssErrorToken);
        else
            OnGssFailed(*method, "");
    } else if (auto* key = dynamic_cast<UserAuthMethodPublicKey*>(method.get())) {
        // The key is excluded whether the server refused the acceptance test or the signature;
        // sign only decides which event reports it.
        RejectKey(*key->keypair);
        if (key->sign)
            OnMethodFailed(*method, "");
        else
            OnKeypairRejected(*method);
    } else {
        OnMethodFailed(*method, "");
    }
    SelectNextMethod();
}

void SessionAuthenticator::HandleUserAuth_Success()
{
    m_lastResult = ResultSuccess;
    OnCompleted(*m_currentMethod);
    Succeeded(m_currentMethod);
    OnAuthenticated(m_succeeded);
    // Cleared only after OnAuthenticated has received the list; Reset comes last, once
    // m_currentMethod is no longer needed here.
    m_succeeded.clear();
    Reset();
}

void SessionAuthenticator::HandleUserAuth_Password_ChangeReq(const std::string& prompt, const std::string& language)
{
    if (m_currentMethod->MethodName() != "password")
        Disconnect(DisconnectProtocolError, "SSH_MSG_USERAUTH_PASSWD_CHANGEREQ received unexpectedly");
    m_lastResult = ResultPasswordChangeRequested;
    // Stored before the event and the next selection. The configured index is not moved back, so
    // the following attempt comes from a later entry or from QueryMethod.
    m_passwordChangeReq = std::make_shared<PasswordChangeReq>(
        PasswordChangeReq{PrintableServerText(prompt), PrintableServerText(language)});
    OnPasswordChangeRequested(*m_currentMethod, m_passwordChangeReq->prompt, m_passwordChangeReq->language);
    SelectNextMethod();
}

void SessionAuthenticator::HandleUserAuth_PublicKey_PkOk(const std::string& algorithm,
                                                         const CryptoPP::SecByteBlock& keyBlob)
{
    auto* key = dynamic_cast<UserAuthMethodPublicKey*>(m_currentMethod.get());
    if (!key)
        Disconnect(DisconnectByApplication, "SSH_MSG_USERAUTH_PK_OK received unexpectedly");
    m_lastResult = ResultKeyAccepted;
    // The algorithm and blob named by the server are kept here, while the accepted keypairs below
    // take theirs from the client's own key.
    m_pkOk = std::make_shared<PkOkRecord>(PkOkRecord{algorithm, keyBlob});
    m_acceptedKeypairs.emplace(key->keypair->Algorithm(), key->keypair->PublicBlob());
    OnKeypairAccepted(*key);
    SelectNextMethod();
}

void SessionAuthenticator::HandleUserAuth_Kbdi_InfoRequest(const std::string& name, const std::string& instruction,
                                                           const std::vector<KbdiPrompt>& prompts)
{
    if (m_currentMethod->MethodName() != "keyboard-interactive")
        Disconnect(DisconnectByApplication, "SSH_MSG_USERAUTH_INFO_REQUEST received unexpectedly");
    m_lastResult = ResultInfoRequest;
    m_infoRequestOutstanding = true;
    auto request = std::make_shared<KbdiInfoRequest>();
    request->name = PrintableServerText(name);
    request->instruction = PrintableServerText(instruction);
    // Each prompt yields one entry in the same order, even if cleaning leaves its text empty, so
    // the number of prompts is unchanged.
    for (const KbdiPrompt& prompt : prompts)
        request->prompts.push_back({PrintableServerText(prompt.text), prompt.echo});
    m_infoRequest = request;
    OnInfoRequest(*m_currentMethod, *request);
    if (prompts.empty())
        AnswerEmptyInfoRequest();
    else
        SelectNextMethod();
}

// A request without prompts asks the user nothing (a server sends one to close a conversation
// whose answers it has accepted): it is answered at once, with no responses.
void SessionAuthenticator::AnswerEmptyInfoRequest()
{
    // Built here instead of being taken from the configured methods, so answering uses up none of
    // them.
    auto answer = std::make_shared<UserAuthMethodKbdi>();
    answer->responsesReady = true;
    if (!TryMethod(answer))
        SelectNextMethod();
}

void SessionAuthenticator::OnKeypairListFailure(const std::string& reason)
{
    EmitKeypairListFailure("Listing keypairs failed. Reason: " + reason);
}

void SessionAuthenticator::OnAttempt(const UserAuthMethod& method)
{
    std::string detail;
    if (const auto* password = dynamic_cast<const UserAuthMethodPassword*>(&method); password && password->change)
        detail = " Doing password change.";
    else if (const auto* kbdi = dynamic_cast<const UserAuthMethodKbdi*>(&method); kbdi && kbdi->responsesReady)
        detail = " Sending info response.";
    else if (const auto* key = dynamic_cast<const UserAuthMethodPublicKey*>(&method)) {
        const std::string slot = key->SlotText();
        // With slot text "slot 2", a test adds "Testing keypair slot 2 for acceptance." and a
        // signed attempt adds "Using keypair at slot 2."; a signed attempt without slot text adds
        // nothing.
        if (!key->sign)
            detail = " Testing keypair " + (slot.empty() ? "" : slot + " ") + "for acceptance.";
        else if (!slot.empty())
            detail = " Using keypair at " + slot + ".";
    }
    EmitAttempt("Attempting '" + method.MethodName() + "' authentication." + detail);
}

void SessionAuthenticator::OnPassphraseProblem(const UserAuthMethodPublicKey& method)
{
    const bool provided = method.keypair->HasPassphrase();
    EmitPassphraseProblem(std::string(provided ? "An incorrect passphrase has been provided."
                                               : "A passphrase has not been provided.") +
                              " Continuing with acceptance test only.",
                          !provided);
}

void SessionAuthenticator::OnMethodError(const UserAuthMethod&, const std::string& message)
{
    EmitWarning("Authentication attempt failed internally. " + message);
}

void SessionAuthenticator::OnCompleted(const UserAuthMethod&)
{
    EmitCompleted("Authentication completed.");
}

void SessionAuthenticator::OnPartialSuccess(const UserAuthMethod&)
{
    EmitPartialSuccess("Authentication succeeded. Additional authentication is required. " +
                       GetRemainingMethodsText());
}

void SessionAuthenticator::OnMethodFailed(const UserAuthMethod& method, const std::string& message)
{
    // Key rejections, GSS-API failures and key-exchange failures also end up here by default, so a
    // change to this line affects them all. An empty message adds no extra space.
    EmitMethodFailed("Authentication failed. " + (message.empty() ? "" : message + " ") + GetRemainingMethodsText(),
                     method.MethodName() == "none");
}

void SessionAuthenticator::OnPasswordChangeRequested(const UserAuthMethod&, const std::string&, const std::string&)
{
    EmitPasswordChangeRequested("Authentication succeeded. Password change has been requested. " +
                                GetRemainingMethodsText());
}

void SessionAuthenticator::OnKeypairAccepted(const UserAuthMethod&)
{
    EmitKeypairAccepted("Authentication succeeded. The keypair has been accepted. " + GetRemainingMethodsText());
}

void SessionAuthenticator::OnKeypairRejected(const UserAuthMethod& method)
{
    OnMethodFailed(method, "The keypair has been rejected.");
}

void SessionAuthenticator::OnInfoRequest(const UserAuthMethod&, const KbdiInfoRequest& request)
{
    // A request named "Login" reads "Info request 'Login' has been received."; without a name, the
    // quotes and their space are left out.
    EmitInfoRequest("Info request " + (request.name.empty() ? std::string() : "'" + request.name + "' ") +
                    "has been received.");
}

void SessionAuthenticator::OnMechanismIgnored(const UserAuthMethod&, const CryptoPP::OID& mechanism)
{
    // A mechanism that is known but cannot be used is called unsupported; one that is not known is
    // called unrecognized.
    EmitMechanismIgnored(std::string("Ignoring ") + (IsMechanismKnown(mechanism) ? "unsupported" : "unrecognized") +
                         " " + GetMechanismName(mechanism) + " mechanism.");
}

void SessionAuthenticator::OnMechanismNegotiated(const UserAuthMethod&, const CryptoPP::OID& mechanism)
{
    EmitMechanismNegotiated(GetMechanismName(mechanism) + " mechanism successfully negotiated.");
}

void SessionAuthenticator::OnDelegationRejected(const UserAuthMethod&)
{
    EmitDelegationRejected("Delegation request has been rejected.");
}

void SessionAuthenticator::OnGssFailed(const UserAuthMethod& method, const std::string& message)
{
    OnMethodFailed(method, message);
}

void SessionAuthenticator::OnGssFailedWithErrorToken(const UserAuthMethod& method, const CryptoPP::SecByteBlock&)
{
    // The token's bytes are not put into the line; an override that needs them must take them from
    // the parameter.
    OnGssFailed(method, "");
}

void SessionAuthenticator::OnGssFailedWithError(const UserAuthMethod& method, const GssError& error)
{
    OnGssFailed(method, FormatGssError(error.major, error.minor, error.message));
}

void SessionAuthenticator::OnKeyexFailed(const UserAuthMethod& method, const std::string& message)
{
    OnMethodFailed(method, message);
}

void SessionAuthenticator::OnBannerReceived()
{
    EmitBannerReceived("User authentication banner received from the server.");
}

} // namespace SSH
