// dravo's user-authentication driver: the library's method walk with its event lines on the
// console (server texts filtered), the settings' switches for the banner and the method menu,
// and the menu itself once the configured methods are used up.
#pragma once

#include "clientcfg/SessionSettingsGroups.h"
#include "clientcfg/UserAuthMethods.h"
#include "dravo/console/Console.h"
#include "ssh2/sshlib/SessionAuthenticator.h"

#include <map>

class SessionAuthenticator : public SSH::SessionAuthenticator {
public:
    SessionAuthenticator(const utf8string& host, DWORD port, const utf8string& user,
                         std::vector<SSH::UserAuthMethodPtr> methods, const OwnKeypairSettings& keypairs);

    // The word before a keypair's number: "position" for keypairs of the command line, else "slot".
    ascstring KeypairLabel() const;
    // The keypairs of the command line, else the registry store's unless the registry is forbidden.
    std::map<DWORD, SshKeypair> LoadKeypairs();

    const utf8string& Host() const { return m_hostName; }
    DWORD Port() const { return m_portNumber; }
    const utf8string& User() const { return m_userName; }
    // The server's last password-change prompt (filtered), and whether one is pending.
    const std::string& ChangePrompt() const { return m_changePrompt; }
    // The password method last tried: the configured one, then the menu's latest.
    std::shared_ptr<UserAuthMethodPassword> LastPasswordMethod() const { return m_lastPassword; }
    // Whether the server accepted the key in answer to a query in this authentication.
    bool IsKeyAccepted(const CryptoPP::SecByteBlock& blob) const;

protected:
    void Emit(int level, const std::string& text) override;
    SSH::UserAuthMethodPtr QueryMethod() override;
    void HandleUserAuth_Password_ChangeReq(const std::string& prompt, const std::string& language) override;
    void HandleUserAuth_PublicKey_PkOk(const std::string& algorithm, const CryptoPP::SecByteBlock& keyBlob) override;

    Console m_console;

private:
    utf8string m_hostName;
    DWORD m_portNumber;
    utf8string m_userName;
    OwnKeypairSettings m_keypairs;
    std::string m_changePrompt;
    std::shared_ptr<UserAuthMethodPassword> m_lastPassword;
    std::vector<CryptoPP::SecByteBlock> m_acceptedKeys;
};
