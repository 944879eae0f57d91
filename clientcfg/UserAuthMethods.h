// The user-authentication methods the client is configured with: one object per request it is
// prepared to make, on the SSH library's method classes. Secrets stay encrypted in
// ProtectedSecret blocks and are revealed into the library's fields only for the time one
// request is built (BeginAttempt, EndAttempt). Objects in a method list are shared, not copied;
// each class has a member-wise copy constructor for making a new object from a filled local one.
#pragma once

#include "clientcfg/KeypairSigner.h"
#include "clientcfg/ProtectedSecret.h"

#include "ssh2/sshlib/UserAuthMethod.h"

#include <map>
#include <string>
#include <vector>

class UserAuthMethodNone : public SSH::UserAuthMethodNone {
public:
    static std::string StaticMethodName() { return "none"; }
};

// The server's password-change request as the front end answered it.
struct PasswordChangeRequest {
    utf8string prompt;
    ascstring language;
    bool present = false;
};

class UserAuthMethodPassword : public SSH::UserAuthMethodPassword {
public:
    static std::string StaticMethodName() { return "password"; }

    void BeginAttempt() override;
    void EndAttempt() noexcept override;
    // With changePassword set the new password becomes the password.
    bool Succeeded() override;

    bool changePassword = false; // the request carries newPassword too
    PasswordChangeRequest changeRequest;
    ProtectedSecret password;
    ProtectedSecret newPassword;
};

class UserAuthMethodPublicKey : public SSH::UserAuthMethodPublicKey {
public:
    UserAuthMethodPublicKey() : SSH::UserAuthMethodPublicKey(nullptr) {}

    static std::string StaticMethodName() { return "publickey"; }
    // "publickey", then " - " and the slot text when the label is not empty.
    std::string DisplayName() const override;
    // The label, a blank and the slot; empty when the label is.
    std::string SlotText() const override;
    void BeginAttempt() override;
    void EndAttempt() noexcept override;

    SshKeypair keypair;
    DWORD slot = 0;
    ascstring slotLabel;    // the word its source names slots with; empty for a key of -pk
    bool signRequest = true; // false: only ask whether the server would accept the key
    bool keyAccepted = false; // the server accepted the key in answer to a query (front end)
};

// One prompt of an info request.
struct KbdiInfoPrompt {
    utf8string prompt;
    bool echo = false;
};

struct KbdiInfoRequest {
    utf8string name;
    utf8string instruction;
    ascstring language;
    std::vector<KbdiInfoPrompt> prompts;
    bool present = false;
};

// The submethods text of a first request is the library's `submethods`.
class UserAuthMethodKbdi : public SSH::UserAuthMethodKbdi {
public:
    static std::string StaticMethodName() { return "keyboard-interactive"; }

    void BeginAttempt() override;
    void EndAttempt() noexcept override;

    bool isResponse = false; // answers the server's last info request
    KbdiInfoRequest infoRequest;
    bool askSubmethods = false;
    std::map<DWORD, ProtectedSecret> responses; // the answer to prompt i under key i
};

// Mechanisms, delegation and the empty user name are the library's fields.
class UserAuthMethodGssApiWithMic : public SSH::UserAuthMethodGssApiWithMic {
public:
    static std::string StaticMethodName() { return "gssapi-with-mic"; }
};

class UserAuthMethodGssApiKeyex : public SSH::UserAuthMethodGssApiKeyex {
public:
    explicit UserAuthMethodGssApiKeyex(bool withEmptyUserName) { emptyUserName = withEmptyUserName; }
    static std::string StaticMethodName() { return "gssapi-keyex"; }
};

// Appends a new copy of method to list.
template <class Method>
void AppendMethodCopy(std::vector<SSH::UserAuthMethodPtr>& list, const Method& method)
{
    list.push_back(std::make_shared<Method>(method));
}

// A typed password or passphrase between reading and protecting it: with wipe set, the text is
// overwritten with zeros on destruction; with owns set, it is deleted.
class SecureWideStringHolder {
public:
    SecureWideStringHolder(widestring* text, bool owns, bool wipe) : m_text(text), m_owns(owns), m_wipe(wipe) {}
    ~SecureWideStringHolder();
    SecureWideStringHolder(const SecureWideStringHolder&) = delete;
    SecureWideStringHolder& operator=(const SecureWideStringHolder&) = delete;

    widestring* Get() const { return m_text; }

private:
    widestring* m_text;
    bool m_owns;
    bool m_wipe;
};
