// dravo's user-authentication driver, the console side of the library's: its event lines and the
// server's banner on the console (server texts filtered), the keypairs on offer with the word that
// names their numbers, the settings' switches for the banner and the method menu, and the menu
// itself once the configured methods are used up.
#pragma once

#include "clientcfg/KeypairStore.h"
#include "clientcfg/SessionSettingsGroups.h"
#include "clientcfg/UserAuthMethods.h"
#include "dravo/console/Console.h"
#include "ssh2/sshlib/SessionAuthenticator.h"

#include <map>
#include <memory>

class SessionAuthenticator : public SSH::SessionAuthenticator {
public:
    SessionAuthenticator(const utf8string& host, DWORD port, const utf8string& user,
                         std::vector<SSH::UserAuthMethodPtr> methods, const OwnKeypairSettings& keypairs);

    // The word before a keypair's number: "position" for keypairs of the command line, else "slot".
    ascstring GetKeypairSourceName() const;
    // The keypairs on offer, listed once per authentication.
    const std::map<DWORD, SshKeypair>& GetKeypairs();
    // Without keypairs on offer, "publickey" is not worth trying.
    std::string GetMethodsToTry() override;
    void Reset() override;

    const utf8string& Host() const { return m_hostName; }
    DWORD Port() const { return m_portNumber; }
    const utf8string& User() const { return m_userName; }

protected:
    void Emit(int level, const std::string& text) override;
    void ShowBanner(const std::string& message, const std::string& language) override;
    SSH::UserAuthMethodPtr QueryMethod() override;

    Console m_console;

private:
    std::shared_ptr<KeypairStore> GetKeypairStore() const;
    // The keypairs of the command line, else the store's unless the registry is forbidden; those
    // the server refused in this authentication are left out. A store that cannot be read is
    // reported and gives none.
    std::map<DWORD, SshKeypair> ListKeypairs();

    utf8string m_hostName;
    DWORD m_portNumber;
    utf8string m_userName;
    OwnKeypairSettings m_ownKeypairs;
    std::map<DWORD, SshKeypair> m_keypairs;
    bool m_keypairsListed = false;
};
