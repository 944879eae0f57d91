// The session tests' program for the method menu with a server's answer set by hand (answers no
// real server gives): with "change", the server has asked the password method sent last for a
// password change; with "info", an info request with a name, an instruction and two prompts (the
// second of 40 characters and echoed) is pending. Shows one menu and prints the method
// chosen; exits with 1 when none was.
#include "clientcfg/ProtectedSecret.h"
#include "clientcfg/UserAuthMethods.h"
#include "dravo/console/Console.h"
#include "dravo/session/SessionAuthenticator.h"
#include "dravo/session/SessionText.h"
#include "foundation/DuDarRandomScope.h"

#include <cstring>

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

class AnswerSetByHand : public SessionAuthenticator {
public:
    explicit AnswerSetByHand(bool change) : SessionAuthenticator(Utf8("host"), 22, Utf8("user"), {}, OwnKeypairSettings{})
    {
        if (change) {
            m_remainingMethods = "password";
            m_currentMethod = std::make_shared<UserAuthMethodPassword>();
            m_lastResult = ResultPasswordChangeRequested;
            m_passwordChangeReq =
                std::make_shared<PasswordChangeReq>(PasswordChangeReq{"Your password has expired.", ""});
            return;
        }
        m_remainingMethods = "keyboard-interactive";
        m_currentMethod = std::make_shared<UserAuthMethodKbdi>();
        m_lastResult = ResultInfoRequest;
        m_infoRequest = std::make_shared<KbdiInfoRequest>(KbdiInfoRequest{
            "Second factor", "Type the code from your token.", "",
            {{"Code:", false}, {"A prompt of exactly forty characters ok:", true}}});
        m_infoRequestOutstanding = true;
    }
    SSH::UserAuthMethodPtr Ask() { return QueryMethod(); }
};

std::string Describe(const SSH::UserAuthMethod& method)
{
    if (const auto* password = dynamic_cast<const UserAuthMethodPassword*>(&method)) {
        auto copy = *password;
        return "change=" + std::to_string(copy.changePassword) + " requested=" +
               std::to_string(copy.changeRequest.present) + " password=" + Text(copy.password.Reveal()) +
               " new=" + Text(copy.newPassword.Reveal());
    }
    if (const auto* kbdi = dynamic_cast<const UserAuthMethodKbdi*>(&method)) {
        auto copy = *kbdi;
        std::string text = "name=" + std::string(copy.infoRequest.name) + " responses=";
        for (auto& [index, response] : copy.responses)
            text += std::to_string(index) + ":" + std::to_string(response.Reveal().size()) + " ";
        return text;
    }
    return method.MethodName();
}

} // namespace

int main(int argc, char** argv)
{
    Console console;
    DuDarRandomScope randomSource;
    AnswerSetByHand authenticator(argc > 1 && std::strcmp(argv[1], "change") == 0);
    SSH::UserAuthMethodPtr method;
    try {
        method = authenticator.Ask();
    } catch (const ClientLib::UiAuthenticator::BreakAuthQuery&) {
    }
    if (!method)
        return 1;
    console.WriteMessage(ServerText(Describe(*method)), 0);
    return 0;
}
