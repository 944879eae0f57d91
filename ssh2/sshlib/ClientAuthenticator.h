// The protocol layer of client user authentication: writes every SSH_MSG_USERAUTH_* request,
// remembers which method has a request in flight, parses the server's answers and hands their
// fields to the handler slots. It decides nothing; a derived class chooses the methods.
#pragma once

#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/UserAuthHandler.h"

#include <cryptopp/asn.h>
#include <cryptopp/secblock.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SSH {

// Method codes of the request in flight.
enum UserAuthMethodCode : uint32_t {
    MethodNoneCode = 1,
    MethodPasswordCode = 2,
    MethodPublicKeyCode = 4,
    MethodKbdiCode = 8,
    MethodGssApiWithMicCode = 16,
    MethodGssApiKeyexCode = 32,
};

// The method name of a code; empty for any other number.
std::string UserAuthMethodName(uint32_t code);

struct KbdiPrompt {
    std::string text;
    bool echo = false;
};

class ClientAuthenticator : public virtual UserAuthHandler {
public:
    // A reply arrived for a kind of request whose slot the derived class left alone.
    class MethodUnimpl : public Err {
    public:
        explicit MethodUnimpl(const std::string& slot);
    };

    bool HandleMessage(CryptoPP::BufferedTransformation& message) override;

    uint32_t MethodInProgress() const { return m_methodInProgress; }
    bool RequestOutstanding() const { return m_requestOutstanding; }

protected:
    // Requests; each sets the method in progress and closes its message.
    void SendUserAuth_None(const std::string& user);
    void SendUserAuth_Password(const std::string& user, const CryptoPP::SecByteBlock& password);
    void SendUserAuth_Password_Change(const std::string& user, const CryptoPP::SecByteBlock& oldPassword,
                                      const CryptoPP::SecByteBlock& newPassword);
    void SendUserAuth_PublicKey_Query(const std::string& user, const std::string& algorithm,
                                      const CryptoPP::SecByteBlock& keyBlob);
    void SendUserAuth_PublicKey_Signed(const std::string& user, const std::string& algorithm,
                                       const CryptoPP::SecByteBlock& keyBlob, const CryptoPP::SecByteBlock& signature);
    void SendUserAuth_Kbdi_Request(const std::string& user, const std::string& submethods);
    void SendUserAuth_Kbdi_InfoResponse(const std::vector<CryptoPP::SecByteBlock>& responses);
    void SendUserAuth_GssApiWithMic_Request(const std::string& user, const std::vector<CryptoPP::OID>& mechanisms);
    void SendUserAuth_GssApiWithMic_Token(const CryptoPP::SecByteBlock& token);
    void SendUserAuth_GssApiWithMic_Mic(const CryptoPP::SecByteBlock& mic);
    void SendUserAuth_GssApiKeyex(const std::string& user, const CryptoPP::SecByteBlock& mic);

    // Handler slots.
    virtual void HandleUserAuth_Banner(const std::string& message, const std::string& language) = 0;
    virtual void HandleUserAuth_Failure(const std::string& methods, bool partialSuccess) = 0;
    virtual void HandleUserAuth_Success() {}
    virtual void HandleUserAuth_Password_ChangeReq(const std::string& prompt, const std::string& language);
    virtual void HandleUserAuth_PublicKey_PkOk(const std::string& algorithm, const CryptoPP::SecByteBlock& keyBlob);
    virtual void HandleUserAuth_Kbdi_InfoRequest(const std::string& name, const std::string& instruction,
                                                 const std::vector<KbdiPrompt>& prompts);
    virtual void HandleUserAuth_GssApiWithMic_Response(const CryptoPP::OID& mechanism);
    virtual void HandleUserAuth_GssApiWithMic_Token(const CryptoPP::SecByteBlock& token);
    virtual void HandleUserAuth_GssApiWithMic_Error(uint32_t, uint32_t, const std::string&, const std::string&) {}
    virtual void HandleUserAuth_GssApiWithMic_ErrTok(const CryptoPP::SecByteBlock&) {}

private:
    class ReplyGuard;

    CryptoPP::BufferedTransformation& BeginRequest(uint32_t code, const std::string& user, const char* method);
    CryptoPP::BufferedTransformation& BeginContinuation(uint32_t code, CryptoPP::byte number);
    void SendPaddedPassword(const std::string& user, const CryptoPP::SecByteBlock& password,
                            const CryptoPP::SecByteBlock* newPassword);
    void HandleReply(CryptoPP::byte number, CryptoPP::BufferedTransformation& message);
    bool HandleMethodMessage(CryptoPP::byte number, CryptoPP::BufferedTransformation& message);
    void HandleInfoRequest(CryptoPP::BufferedTransformation& message);

    uint32_t m_methodInProgress = 0;
    bool m_requestOutstanding = false;
};

} // namespace SSH
