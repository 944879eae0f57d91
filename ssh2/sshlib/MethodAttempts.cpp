// Turning one configured method into the request that goes to the server (part of
// SessionAuthenticator). An attempt that cannot be made here is reported and the next method is
// tried; protocol errors pass through and end the session.
#include "ssh2/sshlib/SessionAuthenticator.h"

#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/Wire.h"

#include "foundation/Exceptions.h"

#include <cryptopp/dsa.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>

namespace SSH {

namespace {

// Leaves the Try function by exception, so nothing after the call runs and TryMethod can report
// the text through OnMethodError.
[[noreturn]] void AttemptFails(const std::string& text)
{
    throw AException(cpstring(text.data(), static_cast<DWORD>(text.size()), CP_UTF8));
}

// Loads the key from its BER/DER encoding and signs the whole of data. A malformed key makes
// BERDecode throw a CryptoPP::Exception, which SignWithKey turns into a refused key.
template <class Signer>
CryptoPP::SecByteBlock SignWith(const CryptoPP::SecByteBlock& privateKey, const CryptoPP::SecByteBlock& data)
{
    CryptoPP::ByteQueue der;
    der.Put(privateKey.data(), privateKey.size());
    Signer signer;
    signer.AccessKey().BERDecode(der);
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::SecByteBlock signature(signer.MaxSignatureLength());
    // The buffer starts at the largest possible length and is cut to the length SignMessage
    // returns, since the caller sends every byte of it.
    signature.resize(signer.SignMessage(rng, data.data(), data.size(), signature.data()));
    return signature;
}

std::string DecodingFailed(const CryptoPP::Exception& e)
{
    return "Decoding private key failed: " + e.GetWhat() + ".";
}

// Moves the content out: the queue is empty afterwards.
CryptoPP::SecByteBlock QueueBytes(CryptoPP::ByteQueue& queue)
{
    CryptoPP::SecByteBlock bytes(static_cast<size_t>(queue.MaxRetrievable()));
    queue.Get(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

// Sends the request of one method and makes that method the current one. True means a request is
// under way, except that gssapi-keyex supplies its own result; false means the failure has been
// reported and the caller may go on to another method. Exceptions other than TException are not
// caught here.
bool SessionAuthenticator::TryMethod(const UserAuthMethodPtr& method)
{
    // Built before BeginAttempt, so EndAttempt runs on every way out, including a throw from
    // BeginAttempt itself and exceptions that pass through.
    struct AttemptScope {
        UserAuthMethod& method;
        ~AttemptScope() { method.EndAttempt(); }
    } scope{*method};
    // The attempt line shows the request the method makes, known once it is prepared.
    bool announced = false;
    try {
        method->BeginAttempt();
        OnAttempt(*method);
        announced = true;
        const std::string name = method->MethodName();
        // Returns at once, so the steps after the chain do not run for this method; TryGssApiKeyex
        // gets the shared pointer rather than a reference.
        if (name == "gssapi-keyex")
            return TryGssApiKeyex(method);
        if (name == "none")
            SendUserAuth_None(m_user);
        else if (auto* gss = dynamic_cast<UserAuthMethodGssApiWithMic*>(method.get()))
            TryGssApiWithMic(*gss);
        else if (auto* password = dynamic_cast<UserAuthMethodPassword*>(method.get()))
            TryPassword(*password);
        else if (auto* kbdi = dynamic_cast<UserAuthMethodKbdi*>(method.get()))
            TryKbdi(*kbdi);
        else if (auto* key = dynamic_cast<UserAuthMethodPublicKey*>(method.get()))
            TryPublicKey(*key);
        else
            AttemptFails("Invalid authentication method.");
        // Reached only when the request was made without a throw. A failed attempt therefore
        // leaves the current method and a pending info request as they were. The info request must
        // outlive TryKbdi, which reads its prompts.
        ReleasePendingReplies();
        m_currentMethod = method;
        ReleaseInfoRequest();
        return true;
    } catch (const TException& e) {
        // When BeginAttempt throws, the attempt has not been announced yet; announcing it here
        // keeps the error from appearing without its attempt.
        if (!announced)
            OnAttempt(*method);
        OnMethodError(*method, e.what());
        return false;
    }
}

void SessionAuthenticator::TryPassword(UserAuthMethodPassword& method)
{
    if (method.change)
        SendUserAuth_Password_Change(m_user, method.password, method.newPassword);
    else
        SendUserAuth_Password(m_user, method.password);
}

void SessionAuthenticator::TryKbdi(UserAuthMethodKbdi& method)
{
    // Answers and a pending info request must come together. Neither present starts a new
    // keyboard-interactive request, both present sends the answers, and either one alone fails the
    // attempt.
    const bool outstanding = PendingInfoRequest() != nullptr;
    if (!method.responsesReady && outstanding)
        AttemptFails("Info request already outstanding.");
    if (method.responsesReady && !outstanding)
        AttemptFails("No info request outstanding.");
    if (!outstanding) {
        SendUserAuth_Kbdi_Request(m_user, method.submethods);
        return;
    }
    // One response per prompt: two prompts need exactly two, and a request without prompts needs
    // an empty list.
    if (method.responses.size() != m_infoRequest->prompts.size())
        AttemptFails("Invalid info response count.");
    SendUserAuth_Kbdi_InfoResponse(method.responses);
    // The answers belong to this one info request. With them cleared, the next use of the method
    // starts a new request unless another info request is pending.
    method.responses.clear();
    method.responsesReady = false;
}

void SessionAuthenticator::TryPublicKey(UserAuthMethodPublicKey& method)
{
    const UserKeypair& keypair = *method.keypair;
    CryptoPP::SecByteBlock privateKey;
    // A key that does not open, such as for a missing passphrase, turns the attempt into a query
    // instead of failing it. The cleared flag stays in the method, so signing has to be requested
    // again.
    if (method.sign && !OpenPrivateKey(keypair, privateKey)) {
        OnPassphraseProblem(method);
        method.sign = false;
    }
    // The query carries only the public half, so the private key is never opened when no signature
    // was asked for.
    if (!method.sign) {
        SendUserAuth_PublicKey_Query(m_user, keypair.Algorithm(), keypair.PublicBlob());
        return;
    }
    CryptoPP::ByteQueue signedData;
    // User, algorithm and public blob must be the same here as in the request sent below, because
    // the server checks the signature against the fields it receives.
    m_manager->BuildPublicKeySignatureData(m_user, keypair.Algorithm(), keypair.PublicBlob(), signedData);
    const CryptoPP::SecByteBlock raw = SignWithKey(keypair, privateKey, QueueBytes(signedData));
    // An SSH signature is itself a structure: the algorithm name as a string, then the raw
    // signature as a string. The request carries the two as one blob.
    CryptoPP::ByteQueue blob;
    WriteString(blob, keypair.Algorithm());
    WriteByteBlock(blob, raw);
    SendUserAuth_PublicKey_Signed(m_user, keypair.Algorithm(), keypair.PublicBlob(), QueueBytes(blob));
}

// False when the private key does not open now; a key that opens but does not decode is refused
// for this authentication.
bool SessionAuthenticator::OpenPrivateKey(const UserKeypair& keypair, CryptoPP::SecByteBlock& privateKey)
{
    try {
        return keypair.OpenPrivateKey(privateKey);
    } catch (const CryptoPP::Exception& e) {
        KeyUnusable(keypair, DecodingFailed(e));
    }
}

// Does not return. The key has to be rejected first, since AttemptFails throws.
void SessionAuthenticator::KeyUnusable(const UserKeypair& keypair, const std::string& reason)
{
    RejectKey(keypair);
    AttemptFails(reason);
}

// RSASSA-PKCS1-v1_5 with SHA-1 for "ssh-rsa"; DSA with SHA-1 (r then s) for "ssh-dss".
CryptoPP::SecByteBlock SessionAuthenticator::SignWithKey(const UserKeypair& keypair,
                                                         const CryptoPP::SecByteBlock& privateKey,
                                                         const CryptoPP::SecByteBlock& data)
{
    const std::string& algorithm = keypair.Algorithm();
    try {
        if (algorithm == "ssh-rsa")
            return SignWith<CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Signer>(privateKey, data);
        // Crypto++ emits r and s as fixed-size halves, 20 bytes each for a 160-bit q, which is
        // already the ssh-dss layout.
        if (algorithm == "ssh-dss")
            return SignWith<CryptoPP::DSA::Signer>(privateKey, data);
    } catch (const CryptoPP::Exception& e) {
        KeyUnusable(keypair, DecodingFailed(e));
    }
    // An algorithm that matches neither branch also gets the key refused, not just this attempt
    // failed.
    KeyUnusable(keypair, "Invalid keypair algorithm.");
}

} // namespace SSH
