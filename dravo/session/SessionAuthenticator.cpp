#include "dravo/session/SessionAuthenticator.h"

#include "clientcfg/KeypairStore.h"
#include "dravo/session/MethodMenu.h"
#include "dravo/session/SessionText.h"

#include <algorithm>

namespace {

std::string Bytes(const utf8string& text)
{
    return std::string(text.begin(), text.end());
}

SSH::UiAuthSettings LibrarySettings(const OwnKeypairSettings& keypairs)
{
    SSH::UiAuthSettings settings;
    settings.unattended = keypairs.unattended;
    return settings;
}

} // namespace

SessionAuthenticator::SessionAuthenticator(const utf8string& host, DWORD port, const utf8string& user,
                                           std::vector<SSH::UserAuthMethodPtr> methods,
                                           const OwnKeypairSettings& keypairs)
    : SSH::SessionAuthenticator(Bytes(host), port, Bytes(user), methods, LibrarySettings(keypairs)),
      m_hostName(host),
      m_portNumber(port),
      m_userName(user),
      m_keypairs(keypairs)
{
    for (const SSH::UserAuthMethodPtr& method : methods)
        if (auto password = std::dynamic_pointer_cast<UserAuthMethodPassword>(method); password && !m_lastPassword)
            m_lastPassword = password;
}

void SessionAuthenticator::Emit(int level, const std::string& text)
{
    m_console.WriteMessage(ServerText(text), level);
}

ascstring SessionAuthenticator::KeypairLabel() const
{
    return m_keypairs.keypairs.empty() ? ascstring("slot") : m_keypairs.locationLabel;
}

std::map<DWORD, SshKeypair> SessionAuthenticator::LoadKeypairs()
{
    if (!m_keypairs.keypairs.empty())
        return m_keypairs.keypairs;
    if (m_keypairs.noRegistry)
        return {};
    try {
        KeypairStore store(KeypairStorePath);
        store.Refresh(true);
        return store.Slots();
    } catch (const std::exception& e) {
        widestring text(u"Listing keypairs failed. Reason: ");
        text.append(MakeSentence(WideFromAnsi(e.what()), SentenceAll));
        m_console.WriteMessage(text, MessageWarning);
        return {};
    }
}

SSH::UserAuthMethodPtr SessionAuthenticator::QueryMethod()
{
    SSH::UserAuthMethodPtr method = AskForMethod(*this, m_console);
    if (auto password = std::dynamic_pointer_cast<UserAuthMethodPassword>(method))
        m_lastPassword = password;
    return method;
}

void SessionAuthenticator::HandleUserAuth_Password_ChangeReq(const std::string& prompt, const std::string& language)
{
    m_changePrompt = SSH::PrintableServerText(prompt);
    SSH::SessionAuthenticator::HandleUserAuth_Password_ChangeReq(prompt, language);
}

void SessionAuthenticator::HandleUserAuth_PublicKey_PkOk(const std::string& algorithm,
                                                         const CryptoPP::SecByteBlock& keyBlob)
{
    m_acceptedKeys.push_back(keyBlob);
    SSH::SessionAuthenticator::HandleUserAuth_PublicKey_PkOk(algorithm, keyBlob);
}

bool SessionAuthenticator::IsKeyAccepted(const CryptoPP::SecByteBlock& blob) const
{
    return std::find(m_acceptedKeys.begin(), m_acceptedKeys.end(), blob) != m_acceptedKeys.end();
}
