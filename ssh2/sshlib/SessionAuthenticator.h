// The client's user-authentication driver: walks the configured methods against the methods the
// server still allows, makes each attempt (MethodAttempts, GssUserAuth), reacts to every answer and
// reports what happens as event lines. Running out of methods or a cancelled choice ends the
// session with reason 14 or 13; neither is ever a success.
#pragma once

#include "ssh2/sshlib/AuthSettings.h"
#include "ssh2/sshlib/ClientAuthenticator.h"
#include "ssh2/sshlib/UserAuthMethod.h"

#include "mulib/Secur32Dll.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SSH {

// Kerberos 5 (1.2.840.113554.1.2.2) and NTLM (1.3.6.1.4.1.311.2.2.10).
const CryptoPP::OID& MechOidKerberos5();
const CryptoPP::OID& MechOidNtlm();

// Text the server sent, made safe for a terminal: printable characters, tab and line ends stay,
// every other control character (C0, DEL, C1, a lone carriage return) is dropped.
std::string PrintableServerText(const std::string& text);

class SessionAuthenticator : public ClientAuthenticator {
public:
    SessionAuthenticator(std::string host, uint32_t port, std::string user, std::vector<UserAuthMethodPtr> methods,
                         UiAuthSettings settings = {});

    void Start() override;

    // Result of the last answer: -1 failure, 0 success, 1 partial success, 2 key accepted,
    // 3 password change requested, 4 info request received.
    int LastResult() const { return m_lastResult; }
    const std::string& RemainingMethods() const { return m_remainingMethods; }
    // The pending info request's prompts (filtered) while one is outstanding.
    const std::vector<KbdiPrompt>* PendingPrompts() const;
    // The security context of a GSS-API key exchange, signed with by "gssapi-keyex".
    SspiContext& KexContext() { return m_kexContext; }
    // The method whose request was sent last ("none" until then).
    const UserAuthMethodPtr& CurrentMethod() const { return m_current; }
    // Whether "gssapi-with-mic" or "gssapi-keyex" was tried in this authentication.
    bool GssApiWithMicTried() const { return m_gssApiWithMicTried; }
    bool GssApiKeyexTried() const { return m_gssApiKeyexTried; }

protected:
    // Event lines: level 0 plain, 1 warning. The default drops them.
    virtual void Emit(int, const std::string&) {}
    virtual bool MayShowBanner() const { return !m_settings.unattended && !m_settings.noBanner; }
    virtual bool MayQueryMethod() const { return !m_settings.unattended && !m_settings.noMethodMenu; }
    // The banner, already filtered. The default emits it as one event ending in a line feed.
    virtual void ShowBanner(const std::string& message, const std::string& language);
    // A further method once the configured ones are used up; none cancels the authentication.
    virtual UserAuthMethodPtr QueryMethod() { return nullptr; }
    virtual void OnAuthenticated(const std::vector<UserAuthMethodPtr>&) {}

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
    struct InfoRequest {
        std::string name;
        std::string instruction;
        std::vector<KbdiPrompt> prompts;
    };
    struct GssError {
        uint32_t major;
        uint32_t minor;
        std::string message;
    };
    // One "gssapi-with-mic" token exchange.
    struct GssExchange {
        CryptoPP::OID mechanism;
        ULONG requirements = 0;
        SspiCredentials credentials;
        TimeStamp credentialsExpiry{};
        SspiContext context;
    };

    std::string SupportedMethods() const;
    std::string AvailableMethods() const;
    bool IsAvailable(const std::string& method) const;
    bool IsMechanismUsable(const CryptoPP::OID& mechanism) const;
    std::string MechanismName(const CryptoPP::OID& mechanism) const;
    void SelectNextMethod();
    UserAuthMethodPtr NextConfiguredMethod();
    void ReleasePendingReplies();
    void ReleaseInfoRequest();
    void Succeeded(const UserAuthMethodPtr& method);

    // Method attempts (MethodAttempts.cpp); false when the attempt failed here and was reported.
    bool TryMethod(const UserAuthMethodPtr& method);
    void TryPassword(UserAuthMethodPassword& method);
    void TryKbdi(UserAuthMethodKbdi& method);
    void TryPublicKey(UserAuthMethodPublicKey& method);
    CryptoPP::SecByteBlock SignWithKey(const std::string& algorithm, const CryptoPP::SecByteBlock& privateKey,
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

    // Event reports.
    void OnAttempt(const UserAuthMethod& method);
    void OnMethodError(const std::string& message);
    void OnMethodFailed(const std::string& message);

    std::string m_host;
    uint32_t m_port;
    std::string m_user;
    std::vector<UserAuthMethodPtr> m_configured;
    size_t m_nextConfigured = 0;
    std::vector<UserAuthMethodPtr> m_succeeded;
    UiAuthSettings m_settings;

    std::string m_remainingMethods;
    UserAuthMethodPtr m_current;
    int m_lastResult = -1;
    std::optional<InfoRequest> m_infoRequest;
    bool m_infoRequestOutstanding = false;
    std::map<std::string, CryptoPP::SecByteBlock> m_rejectedKeys;
    std::map<std::string, CryptoPP::SecByteBlock> m_acceptedKeys;

    std::unique_ptr<GssExchange> m_gss;
    std::optional<GssError> m_gssError;
    std::optional<CryptoPP::SecByteBlock> m_gssErrorToken;
    SspiContext m_kexContext;
    std::string m_gssTarget;
    bool m_gssApiWithMicTried = false;
    bool m_gssApiKeyexTried = false;
};

} // namespace SSH
