// The client's user-authentication driver: walks the configured methods against the methods the
// server still allows, makes each attempt (MethodAttempts, GssUserAuth), reacts to every answer and
// reports what happens through its event operations, each On operation building one line and
// handing it to its Emit operation at that line's level. Running out of methods or a cancelled
// choice ends the session with reason 14 or 13; neither is ever a success.
#pragma once

#include "ssh2/sshlib/AuthSettings.h"
#include "ssh2/sshlib/ClientAuthenticator.h"
#include "ssh2/sshlib/UiAuthenticator.h"
#include "ssh2/sshlib/UserAuthMethod.h"

#include <string>
#include <vector>

namespace SSH {

// Text the server sent, made safe for a terminal: printable characters, tab and line ends stay,
// every other control character (C0, DEL, C1, a lone carriage return) is dropped.
std::string PrintableServerText(const std::string& text);

class SessionAuthenticator : public ClientAuthenticator, public ClientLib::UiAuthenticator {
public:
    SessionAuthenticator(std::string host, uint32_t port, std::string user, std::vector<UserAuthMethodPtr> methods,
                         UiAuthSettings settings = {});

    void Start() override;
    std::string GetUserName() const override { return m_user; }
    virtual std::string GetHost() const { return m_host; }
    virtual uint32_t GetPort() const { return m_port; }

protected:
    // Where every event line goes: level 0 plain, 1 warning. The default drops it.
    virtual void Emit(int, const std::string&) {}

    virtual bool MayShowBanner() const { return !m_settings.unattended && !m_settings.noBanner; }
    // The banner, already made safe. The default emits it as one line ending in a line feed.
    virtual void ShowBanner(const std::string& message, const std::string& language);
    virtual bool MayQueryMethod() const { return !m_settings.unattended && !m_settings.noMethodMenu; }
    // A further method once the configured ones are used up; none cancels the authentication.
    // BreakAuthQuery ends it the same way.
    virtual UserAuthMethodPtr QueryMethod() { return nullptr; }
    // The user gave no further method: ends the session with reason 13, never as the user's exit.
    virtual void Abort();
    virtual void OnAuthenticated(const std::vector<UserAuthMethodPtr>&) {}

    // Event operations: each On operation builds its line and calls the Emit operation beside it.
    virtual void EmitKeypairListFailure(const std::string& text) { Emit(1, text); }
    virtual void OnKeypairListFailure(const std::string& reason);
    virtual void EmitAttempt(const std::string& text) { Emit(0, text); }
    virtual void OnAttempt(const UserAuthMethod& method);
    // notProvided: no passphrase was given (level 0); else the given one is wrong (level 1).
    virtual void EmitPassphraseProblem(const std::string& text, bool notProvided) { Emit(notProvided ? 0 : 1, text); }
    virtual void OnPassphraseProblem(const UserAuthMethodPublicKey& method);
    virtual void EmitWarning(const std::string& text) { Emit(1, text); }
    // An attempt that could not be made here (a warning).
    virtual void OnMethodError(const UserAuthMethod& method, const std::string& message);
    virtual void EmitCompleted(const std::string& text) { Emit(0, text); }
    virtual void OnCompleted(const UserAuthMethod& method);
    virtual void EmitPartialSuccess(const std::string& text) { Emit(0, text); }
    virtual void OnPartialSuccess(const UserAuthMethod& method);
    // plain: the method was "none", whose refusal is expected (level 0); else level 1.
    virtual void EmitMethodFailed(const std::string& text, bool plain) { Emit(plain ? 0 : 1, text); }
    virtual void OnMethodFailed(const UserAuthMethod& method, const std::string& message);
    virtual void EmitPasswordChangeRequested(const std::string& text) { Emit(0, text); }
    virtual void OnPasswordChangeRequested(const UserAuthMethod& method, const std::string& prompt,
                                           const std::string& language);
    virtual void EmitKeypairAccepted(const std::string& text) { Emit(0, text); }
    virtual void OnKeypairAccepted(const UserAuthMethod& method);
    virtual void OnKeypairRejected(const UserAuthMethod& method);
    virtual void EmitInfoRequest(const std::string& text) { Emit(0, text); }
    virtual void OnInfoRequest(const UserAuthMethod& method, const KbdiInfoRequest& request);
    virtual void EmitMechanismIgnored(const std::string& text) { Emit(1, text); }
    virtual void OnMechanismIgnored(const UserAuthMethod& method, const CryptoPP::OID& mechanism);
    virtual void EmitMechanismNegotiated(const std::string& text) { Emit(0, text); }
    virtual void OnMechanismNegotiated(const UserAuthMethod& method, const CryptoPP::OID& mechanism);
    virtual void EmitDelegationRejected(const std::string& text) { Emit(1, text); }
    virtual void OnDelegationRejected(const UserAuthMethod& method);
    virtual void OnGssFailed(const UserAuthMethod& method, const std::string& message);
    virtual void OnGssFailedWithErrorToken(const UserAuthMethod& method, const CryptoPP::SecByteBlock& token);
    virtual void OnGssFailedWithError(const UserAuthMethod& method, const GssError& error);
    virtual void OnKeyexFailed(const UserAuthMethod& method, const std::string& message);
    virtual void EmitBannerReceived(const std::string& text) { Emit(0, text); }
    virtual void OnBannerReceived();

    void HandleUserAuth_Banner(const std::string& message, const std::string& language) override;
    void HandleUserAuth_Failure(const std::string& methods, bool partialSuccess) override;
    void HandleUserAuth_Success() override;
    void HandleUserAuth_Password_ChangeReq(const std::string& prompt, const std::string& language) override;
    void HandleUserAuth_PublicKey_PkOk(const std::string& algorithm, const CryptoPP::SecByteBlock& keyBlob) override;
    void HandleUserAuth_Kbdi_InfoRequest(const std::string& name, const std::string& instruction,
                                         const std::vector<KbdiPrompt>& prompts) override;
    void HandleUserAuth_GssApiWithMic_Response(const CryptoPP::OID& mechanism) override;
    void HandleUserAuth_GssApiWithMic_Token(const CryptoPP::SecByteBlock& token) override;
    void HandleUserAuth_GssApiWithMic_Error(uint32_t major, uint32_t minor, const std::string& message,
                                            const std::string& language) override;
    void HandleUserAuth_GssApiWithMic_ErrTok(const CryptoPP::SecByteBlock& token) override;

private:
    void SelectNextMethod();
    UserAuthMethodPtr NextConfiguredMethod();
    UserAuthMethodPtr QueriedMethod();
    void Succeeded(const UserAuthMethodPtr& method);
    void RejectKey(const UserKeypair& keypair);
    void AnswerEmptyInfoRequest();

    // Method attempts (MethodAttempts.cpp); false when the attempt failed here and was reported.
    bool TryMethod(const UserAuthMethodPtr& method);
    void TryPassword(UserAuthMethodPassword& method);
    void TryKbdi(UserAuthMethodKbdi& method);
    void TryPublicKey(UserAuthMethodPublicKey& method);
    bool OpenPrivateKey(const UserKeypair& keypair, CryptoPP::SecByteBlock& privateKey);
    [[noreturn]] void KeyUnusable(const UserKeypair& keypair, const std::string& reason);
    CryptoPP::SecByteBlock SignWithKey(const UserKeypair& keypair, const CryptoPP::SecByteBlock& privateKey,
                                       const CryptoPP::SecByteBlock& data);

    // GSS-API methods (GssUserAuth.cpp).
    void TryGssApiWithMic(UserAuthMethodGssApiWithMic& method);
    bool TryGssApiKeyex(const UserAuthMethodPtr& method);
    UserAuthMethodGssApiWithMic& CurrentGssMethod(const char* message);
    void AcquireCredentials(const char* package);
    bool InitializeContextStep(const CryptoPP::SecByteBlock* input, CryptoPP::SecByteBlock& output);
    void SendGssToken(const CryptoPP::SecByteBlock& token);
    void FinishGssExchange(const CryptoPP::SecByteBlock& lastToken);
    CryptoPP::SecByteBlock MakeMic(SspiContext& context, const std::string& user, const std::string& method,
                                   const std::string& failureSuffix);
    void GssFailed(const std::string& message);
    std::string GssUser(bool emptyUserName) const { return emptyUserName ? std::string() : m_user; }

    std::string m_host;
    uint32_t m_port;
    std::string m_user;
    std::vector<UserAuthMethodPtr> m_configured;
    size_t m_nextConfigured = 0;
    std::vector<UserAuthMethodPtr> m_succeeded;
    UiAuthSettings m_settings;
};

} // namespace SSH
