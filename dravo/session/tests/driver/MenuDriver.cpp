// The session tests' program for the method menu with a server's answer set by hand (one that no
// real server gives): the server has asked the password method sent last for a password change.
// Shows one menu and prints the method chosen, with its secrets; exits with 1 when none was.
#include "clientcfg/ProtectedSecret.h"
#include "clientcfg/UserAuthMethods.h"
#include "dravo/console/Console.h"
#include "dravo/session/SessionAuthenticator.h"
#include "dravo/session/SessionText.h"

namespace {

utf8string Utf8(const char* text)
{
    utf8string utf8;
    utf8.assign(text);
    return utf8;
}

std::string Text(const CryptoPP::SecByteBlock& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class ChangeRequested : public SessionAuthenticator {
public:
    ChangeRequested() : SessionAuthenticator(Utf8("host"), 22, Utf8("user"), {}, OwnKeypairSettings{})
    {
        m_remainingMethods = "password";
        m_currentMethod = std::make_shared<UserAuthMethodPassword>();
        m_lastResult = ResultPasswordChangeRequested;
        m_passwordChangeReq = std::make_shared<PasswordChangeReq>(PasswordChangeReq{"Your password has expired.", ""});
    }
    SSH::UserAuthMethodPtr Ask() { return QueryMethod(); }
};

} // namespace

int main()
{
    Console console;
    StartSecretRandomSource();
    ChangeRequested authenticator;
    std::shared_ptr<UserAuthMethodPassword> method;
    try {
        method = std::dynamic_pointer_cast<UserAuthMethodPassword>(authenticator.Ask());
    } catch (const ClientLib::UiAuthenticator::BreakAuthQuery&) {
    }
    if (!method)
        return 1;
    console.WriteMessage(ServerText("change=" + std::to_string(method->changePassword) +
                                    " requested=" + std::to_string(method->changeRequest.present) +
                                    " password=" + Text(method->password.Reveal()) +
                                    " new=" + Text(method->newPassword.Reveal())),
                         0);
    return 0;
}
