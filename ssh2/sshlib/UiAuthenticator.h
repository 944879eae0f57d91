// The user-facing state of one authentication, shared by the method walk (SSH::SessionAuthenticator)
// and the console: the methods the server still allows and those worth trying now, the method
// sent last with the server's pending answer to it, the keys the server accepted and refused, and
// the GSS-API security context a key exchange left for "gssapi-keyex". Reset returns it to its
// start once the user is authenticated. Texts are UTF-8.
#pragma once

#include "ssh2/sshlib/ClientAuthenticator.h"
#include "ssh2/sshlib/UserAuthMethod.h"

#include "foundation/Exceptions.h"
#include "mulib/Secur32Dll.h"

#include <cryptopp/asn.h>
#include <cryptopp/secblock.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace SSH {
class ClientSspiKexHandler;
}

namespace ClientLib {

class UiAuthenticator {
public:
    // Ends an authentication question without an answer: input has ended.
    class BreakAuthQuery : public TException {
    public:
        BreakAuthQuery() : TException(widestring(u"end of input")) {}
    };

    // Last results of a server answer.
    enum Result {
        ResultNone = -1, // also a plain failure
        ResultSuccess = 0,
        ResultPartialSuccess = 1,
        ResultKeyAccepted = 2,
        ResultPasswordChangeRequested = 3,
        ResultInfoRequest = 4,
    };

    // SSH_MSG_USERAUTH_PK_OK: the key the server would accept.
    struct PkOkRecord {
        std::string algorithm;
        CryptoPP::SecByteBlock keyBlob;
    };
    // SSH_MSG_USERAUTH_PASSWD_CHANGEREQ, its prompt made safe for a terminal.
    struct PasswordChangeReq {
        std::string prompt;
        std::string language;
    };
    // SSH_MSG_USERAUTH_INFO_REQUEST, its texts made safe for a terminal; the language stays empty.
    struct KbdiInfoRequest {
        std::string name;
        std::string instruction;
        std::string language;
        std::vector<SSH::KbdiPrompt> prompts;
    };
    // A key the server accepted in answer to a query.
    struct AcceptedKeyRecord {
        AcceptedKeyRecord(std::string algorithmName, const CryptoPP::SecByteBlock& blob)
            : algorithm(std::move(algorithmName)), keyBlob(blob)
        {
        }
        bool operator<(const AcceptedKeyRecord& other) const;

        std::string algorithm;
        CryptoPP::SecByteBlock keyBlob;
    };
    // SSH_MSG_USERAUTH_GSSAPI_ERROR.
    struct GssError {
        uint32_t major = 0;
        uint32_t minor = 0;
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

    UiAuthenticator();
    virtual ~UiAuthenticator() = default;

    // The name every request carries.
    virtual std::string GetUserName() const = 0;
    // "none,publickey,password,keyboard-interactive", then "gssapi-with-mic" when Kerberos or NTLM
    // is available, "gssapi-keyex" when Kerberos is.
    virtual std::string GetSupportedMethods() const;
    // The server's remaining methods worth trying now, in its order: those supported, without
    // "gssapi-keyex" unless a GSS-API key exchange completed the shared context.
    virtual std::string GetMethodsToTry();

    // "No authentication methods remaining." or "Remaining authentication methods: '<list>'.".
    std::string GetRemainingMethodsText() const;
    // Whether the method is among those worth trying now.
    bool IsInNameList(const std::string& method);
    bool IsGssKeyexUsable() { return IsInNameList("gssapi-keyex"); }
    bool GssKeyexAttempted() const { return m_gssApiKeyexTried; }
    bool GssWithMicAttempted() const { return m_gssApiWithMicTried; }
    // Whether the server accepted (refused) this key in this authentication.
    bool IsKeypairAccepted(const std::string& algorithm, const CryptoPP::SecByteBlock& keyBlob) const;
    bool IsKeypairExcluded(const CryptoPP::SecByteBlock& keyBlob) const;
    // Back to the start: no pending answers, no current method, no accepted or refused keys, the
    // GSS-API context freed.
    virtual void Reset();
    // A GSS-API key exchange builds its security context in this authentication's holder.
    void Attach(SSH::ClientSspiKexHandler& kexFactory);

    int LastResult() const { return m_lastResult; }
    const std::string& RemainingMethods() const { return m_remainingMethods; }
    // The method sent last; empty after a successful authentication.
    const SSH::UserAuthMethodPtr& CurrentMethod() const { return m_currentMethod; }
    const std::shared_ptr<PasswordChangeReq>& PendingPasswordChange() const { return m_passwordChangeReq; }
    // The pending info request while it is still to be answered, else null.
    const KbdiInfoRequest* PendingInfoRequest() const;
    SspiContext& KexContext() { return m_gssContext; }

    // "Kerberos 5", "NTLM", else "GSS (" + the components joined by "," (or "null") + ")".
    static std::string GetMechanismName(const CryptoPP::OID& mechanism);
    static bool IsMechanismKnown(const CryptoPP::OID& mechanism);
    // Known, and its security package present.
    static bool IsMechanismAvailable(const CryptoPP::OID& mechanism);
    // "GSS error received. Major status: M, minor status: N[, message: <trimmed>]" ending in ".".
    static std::string FormatGssError(uint32_t major, uint32_t minor, const std::string& message);

protected:
    // The answers to the request sent last: key acceptance, GSS-API exchange, error and token.
    void ReleasePendingReplies();
    void ReleaseInfoRequest();

    std::string m_remainingMethods;
    SSH::UserAuthMethodPtr m_currentMethod;
    int m_lastResult = ResultNone;
    std::shared_ptr<PkOkRecord> m_pkOk;
    std::shared_ptr<PasswordChangeReq> m_passwordChangeReq;
    std::shared_ptr<KbdiInfoRequest> m_infoRequest;
    bool m_infoRequestOutstanding = false;
    // Keyed by the key's Bubble-Babble fingerprint.
    std::map<std::string, CryptoPP::SecByteBlock> m_excludedKeypairs;
    std::set<AcceptedKeyRecord> m_acceptedKeypairs;

    std::unique_ptr<GssExchange> m_gssExchange;
    std::shared_ptr<GssError> m_gssError;
    std::shared_ptr<CryptoPP::SecByteBlock> m_gssErrorToken;
    SspiContext m_gssContext;
    // The GSS-API target name in effect, the Kerberos target of "gssapi-with-mic": the session's
    // host unless set before the authentication starts.
    std::string m_gssHostName;
    bool m_gssApiWithMicTried = false;
    bool m_gssApiKeyexTried = false;
};

} // namespace ClientLib

namespace SSH {

// Kerberos 5 (1.2.840.113554.1.2.2) and NTLM (1.3.6.1.4.1.311.2.2.10).
const CryptoPP::OID& MechOidKerberos5();
const CryptoPP::OID& MechOidNtlm();

} // namespace SSH
