// The user-authentication methods a session is configured with, one object per attempt to make.
// Secrets are held in blocks that are zeroed when freed and are never printed.
#pragma once

#include "ssh2/sshlib/UserKeypair.h"

#include <cryptopp/asn.h>
#include <cryptopp/secblock.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SSH {

// A secret text (password, response) as UTF-8 bytes.
CryptoPP::SecByteBlock SecretText(std::string_view text);

class UserAuthMethod {
public:
    virtual ~UserAuthMethod() = default;
    virtual std::string MethodName() const = 0;
    // The text shown for the method; by default its name.
    virtual std::string DisplayName() const { return MethodName(); }
    // The server accepted the method, fully or partially; false when nothing is to be kept.
    virtual bool Succeeded() { return true; }
    // Called right before a request is built from the method and right after, whatever the
    // outcome: a method that keeps its secrets protected reveals them into the fields here and
    // wipes them again afterwards.
    virtual void BeginAttempt() {}
    virtual void EndAttempt() noexcept {}
};

using UserAuthMethodPtr = std::shared_ptr<UserAuthMethod>;

class UserAuthMethodNone : public UserAuthMethod {
public:
    std::string MethodName() const override { return "none"; }
};

class UserAuthMethodPassword : public UserAuthMethod {
public:
    std::string MethodName() const override { return "password"; }
    // With the change flag set, the new password becomes the password.
    bool Succeeded() override;

    CryptoPP::SecByteBlock password;
    CryptoPP::SecByteBlock newPassword;
    bool change = false;
};

class UserAuthMethodPublicKey : public UserAuthMethod {
public:
    explicit UserAuthMethodPublicKey(std::shared_ptr<const UserKeypair> key) : keypair(std::move(key)) {}
    std::string MethodName() const override { return "publickey"; }
    // Where the key came from, as the word its source names its numbers with, a blank and the
    // key's number ("slot 2"); empty when it has no such place.
    virtual std::string SlotText() const { return {}; }

    std::shared_ptr<const UserKeypair> keypair;
    // Clear: only ask whether the server would accept the key.
    bool sign = true;
};

class UserAuthMethodKbdi : public UserAuthMethod {
public:
    std::string MethodName() const override { return "keyboard-interactive"; }
    bool Succeeded() override { return false; }

    std::string submethods;
    // Set when responses to the pending info request are prepared, one per prompt.
    bool responsesReady = false;
    std::vector<CryptoPP::SecByteBlock> responses;
};

class UserAuthMethodGssApiWithMic : public UserAuthMethod {
public:
    std::string MethodName() const override { return "gssapi-with-mic"; }

    std::vector<CryptoPP::OID> mechanisms;
    bool emptyUserName = false;
    bool delegation = false;
};

class UserAuthMethodGssApiKeyex : public UserAuthMethod {
public:
    std::string MethodName() const override { return "gssapi-keyex"; }

    bool emptyUserName = false;
};

} // namespace SSH
