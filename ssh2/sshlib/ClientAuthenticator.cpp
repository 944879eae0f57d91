/*
 * Encodes the client's user authentication requests onto the manager's output and turns the
 * server's answers into calls of virtual handler slots. Sending a request records its method and
 * marks it outstanding; the recorded method then decides how an incoming message is read, because
 * numbers 60 and above mean different things for different methods. A handler may send the next
 * request from inside its call, and ReplyGuard keeps that new request's state from being wiped
 * when the handler returns.
 */
#include "ssh2/sshlib/ClientAuthenticator.h"

#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/MessageNames.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

namespace SSH {

namespace {

constexpr CryptoPP::byte MsgRequest = 50;
constexpr CryptoPP::byte MsgFailure = 51;
constexpr CryptoPP::byte MsgSuccess = 52;
constexpr CryptoPP::byte MsgBanner = 53;
constexpr CryptoPP::byte MsgMethodReply = 60;      // PASSWD_CHANGEREQ, PK_OK, INFO_REQUEST, GSSAPI_RESPONSE
constexpr CryptoPP::byte MsgMethodContinue = 61;   // INFO_RESPONSE, GSSAPI_TOKEN
constexpr CryptoPP::byte MsgGssError = 64;
constexpr CryptoPP::byte MsgGssErrorToken = 65;
constexpr CryptoPP::byte MsgGssMic = 66;
// The target length passed to PadToLength for the none and the password requests alike; the other
// requests are sent at their natural size.
constexpr uint32_t kPaddedRequestPayload = 300;

struct MethodRow {
    uint32_t code;
    const char* name;
};

constexpr MethodRow kMethods[] = {
    {MethodNoneCode, "none"},
    {MethodPasswordCode, "password"},
    {MethodPublicKeyCode, "publickey"},
    {MethodKbdiCode, "keyboard-interactive"},
    {MethodGssApiWithMicCode, "gssapi-with-mic"},
    {MethodGssApiKeyexCode, "gssapi-keyex"},
};

} // namespace

// Matches one exact code, not a set of bits: 4 gives publickey, while 6, the password and
// publickey bits together, gives the empty string.
std::string UserAuthMethodName(uint32_t code)
{
    for (const MethodRow& row : kMethods)
        if (row.code == code)
            return row.name;
    return "";
}

ClientAuthenticator::MethodUnimpl::MethodUnimpl(const std::string& slot)
    : Err(OTHER_ERROR, "Authentication requests sent require method " + slot + " to be implemented")
{
}

// Clears request outstanding on entry; on leaving, normally or by an exception, the method in
// progress returns to 0 unless the handler has written the next request meanwhile.
class ClientAuthenticator::ReplyGuard {
public:
    // Clearing the flag first lets the destructor tell a new request from the answered one. If a
    // password request (code 2) fails and the handler sends a public key query, the flag is true
    // again and the method is 4, so 4 stays; if the handler sends nothing, the method becomes 0.
    explicit ReplyGuard(ClientAuthenticator& owner) : m_owner(owner) { m_owner.m_requestOutstanding = false; }
    ~ReplyGuard()
    {
        if (!m_owner.m_requestOutstanding)
            m_owner.m_methodInProgress = 0;
    }
    // A copy would run the destructor's reset a second time, at a moment unrelated to the reply.
    ReplyGuard(const ReplyGuard&) = delete;
    ReplyGuard& operator=(const ReplyGuard&) = delete;

private:
    ClientAuthenticator& m_owner;
};

// Writes the fields that start each request using it and leaves the message open: the caller
// appends the method's own fields and must then call MessageEnd.
CryptoPP::BufferedTransformation& ClientAuthenticator::BeginRequest(uint32_t code, const std::string& user,
                                                                    const char* method)
{
    m_methodInProgress = code;
    m_requestOutstanding = true;
    CryptoPP::BufferedTransformation& out = m_manager->Output();
    WriteByte(out, MsgRequest);
    WriteString(out, user);
    WriteString(out, "ssh-connection");
    WriteString(out, method);
    return out;
}

// Continues an exchange the server already knows, so no user, service or method name is repeated.
// Setting the method again matters: when a handler answers only after it has returned, ReplyGuard
// has already reset the method to 0, and the server's next message could not be matched.
CryptoPP::BufferedTransformation& ClientAuthenticator::BeginContinuation(uint32_t code, CryptoPP::byte number)
{
    m_methodInProgress = code;
    m_requestOutstanding = true;
    CryptoPP::BufferedTransformation& out = m_manager->Output();
    WriteByte(out, number);
    return out;
}

void ClientAuthenticator::SendUserAuth_None(const std::string& user)
{
    m_methodInProgress = MethodNoneCode;
    m_requestOutstanding = true;
    // The meter forwards the bytes to the manager's output while counting them; the Redirector
    // does not own that output, so destroying the meter leaves it alone.
    CryptoPP::MeterFilter meter(new CryptoPP::Redirector(m_manager->Output()));
    WriteByte(meter, MsgRequest);
    WriteString(meter, user);
    WriteString(meter, "ssh-connection");
    WriteString(meter, "none");
    meter.MessageEnd();
    // The total count survives the message end, whereas the meter's count for the current message
    // restarts there. For the user "root" it is 1 + 8 + 18 + 8 = 35 bytes, each string having a
    // 4-byte length.
    m_manager->PadToLength(static_cast<uint32_t>(meter.GetTotalBytes()), kPaddedRequestPayload);
}

// The password requests are padded, so that their size tells little about the secret, and
// followed by the compression cover.
void ClientAuthenticator::SendPaddedPassword(const std::string& user, const CryptoPP::SecByteBlock& password,
                                             const CryptoPP::SecByteBlock* newPassword)
{
    m_methodInProgress = MethodPasswordCode;
    m_requestOutstanding = true;
    CryptoPP::MeterFilter meter(new CryptoPP::Redirector(m_manager->Output()));
    WriteByte(meter, MsgRequest);
    WriteString(meter, user);
    WriteString(meter, "ssh-connection");
    WriteString(meter, "password");
    // True announces a password change, in which the old password is followed by the new one;
    // false means a single password follows.
    WriteBoolean(meter, newPassword != nullptr);
    WriteByteBlock(meter, password);
    if (newPassword)
        WriteByteBlock(meter, *newPassword);
    meter.MessageEnd();
    m_manager->PadToLength(static_cast<uint32_t>(meter.GetTotalBytes()), kPaddedRequestPayload);
    m_manager->FlushCompressionHistory();
}

void ClientAuthenticator::SendUserAuth_Password(const std::string& user, const CryptoPP::SecByteBlock& password)
{
    SendPaddedPassword(user, password, nullptr);
}

void ClientAuthenticator::SendUserAuth_Password_Change(const std::string& user,
                                                       const CryptoPP::SecByteBlock& oldPassword,
                                                       const CryptoPP::SecByteBlock& newPassword)
{
    SendPaddedPassword(user, oldPassword, &newPassword);
}

void ClientAuthenticator::SendUserAuth_PublicKey_Query(const std::string& user, const std::string& algorithm,
                                                       const CryptoPP::SecByteBlock& keyBlob)
{
    CryptoPP::BufferedTransformation& out = BeginRequest(MethodPublicKeyCode, user, "publickey");
    // False marks a query without a signature: the server is asked whether it would accept the
    // key, and a positive answer arrives as message 60 in HandleUserAuth_PublicKey_PkOk.
    WriteBoolean(out, false);
    WriteString(out, algorithm);
    WriteByteBlock(out, keyBlob);
    out.MessageEnd();
}

// The signature is made by the caller beforehand. By the protocol it covers the user, algorithm
// and key blob too, so the values passed here must be the ones that were signed.
void ClientAuthenticator::SendUserAuth_PublicKey_Signed(const std::string& user, const std::string& algorithm,
                                                        const CryptoPP::SecByteBlock& keyBlob,
                                                        const CryptoPP::SecByteBlock& signature)
{
    CryptoPP::BufferedTransformation& out = BeginRequest(MethodPublicKeyCode, user, "publickey");
    WriteBoolean(out, true);
    WriteString(out, algorithm);
    WriteByteBlock(out, keyBlob);
    WriteByteBlock(out, signature);
    out.MessageEnd();
}

void ClientAuthenticator::SendUserAuth_Kbdi_Request(const std::string& user, const std::string& submethods)
{
    CryptoPP::BufferedTransformation& out = BeginRequest(MethodKbdiCode, user, "keyboard-interactive");
    WriteString(out, "");
    WriteString(out, submethods);
    out.MessageEnd();
}

// The server expects one response per prompt, in the order of the prompts. An empty vector still
// sends a message, with a count of 0, which is the right answer to a request without prompts.
void ClientAuthenticator::SendUserAuth_Kbdi_InfoResponse(const std::vector<CryptoPP::SecByteBlock>& responses)
{
    CryptoPP::BufferedTransformation& out = BeginContinuation(MethodKbdiCode, MsgMethodContinue);
    WriteUint32(out, static_cast<uint32_t>(responses.size()));
    for (const CryptoPP::SecByteBlock& response : responses)
        WriteByteBlock(out, response);
    out.MessageEnd();
}

// Offers the mechanisms in the caller's order; the server names the one it selected in message 60,
// which reaches HandleUserAuth_GssApiWithMic_Response.
void ClientAuthenticator::SendUserAuth_GssApiWithMic_Request(const std::string& user,
                                                             const std::vector<CryptoPP::OID>& mechanisms)
{
    CryptoPP::BufferedTransformation& out = BeginRequest(MethodGssApiWithMicCode, user, "gssapi-with-mic");
    WriteUint32(out, static_cast<uint32_t>(mechanisms.size()));
    for (const CryptoPP::OID& mechanism : mechanisms)
        WriteOid(out, mechanism);
    out.MessageEnd();
}

// Tokens use number 61 in both directions: sent here, and received in HandleMethodMessage.
void ClientAuthenticator::SendUserAuth_GssApiWithMic_Token(const CryptoPP::SecByteBlock& token)
{
    CryptoPP::BufferedTransformation& out = BeginContinuation(MethodGssApiWithMicCode, MsgMethodContinue);
    WriteByteBlock(out, token);
    out.MessageEnd();
}

void ClientAuthenticator::SendUserAuth_GssApiWithMic_Mic(const CryptoPP::SecByteBlock& mic)
{
    CryptoPP::BufferedTransformation& out = BeginContinuation(MethodGssApiWithMicCode, MsgGssMic);
    WriteByteBlock(out, mic);
    out.MessageEnd();
}

// Takes a single message, so there is no continuation for this method, and a message 60 while it
// is in progress is reported as not handled.
void ClientAuthenticator::SendUserAuth_GssApiKeyex(const std::string& user, const CryptoPP::SecByteBlock& mic)
{
    CryptoPP::BufferedTransformation& out = BeginRequest(MethodGssApiKeyexCode, user, "gssapi-keyex");
    WriteByteBlock(out, mic);
    out.MessageEnd();
}

// This and the following default slots throw, so a derived class that sends a kind of request must
// override the slots for its replies. The exception passes through ReplyGuard, which resets the
// method to 0.
void ClientAuthenticator::HandleUserAuth_Password_ChangeReq(const std::string&, const std::string&)
{
    throw MethodUnimpl("HandleUserAuth_Password_ChangeReq()");
}

void ClientAuthenticator::HandleUserAuth_PublicKey_PkOk(const std::string&, const CryptoPP::SecByteBlock&)
{
    throw MethodUnimpl("HandleUserAuth_PublicKey_PkOk()");
}

void ClientAuthenticator::HandleUserAuth_Kbdi_InfoRequest(const std::string&, const std::string&,
                                                          const std::vector<KbdiPrompt>&)
{
    throw MethodUnimpl("HandleUserAuth_Kbdi_InfoRequest()");
}

void ClientAuthenticator::HandleUserAuth_GssApiWithMic_Response(const CryptoPP::OID&)
{
    throw MethodUnimpl("HandleUserAuth_GssApiWithMic_Response()");
}

void ClientAuthenticator::HandleUserAuth_GssApiWithMic_Token(const CryptoPP::SecByteBlock&)
{
    throw MethodUnimpl("HandleUserAuth_GssApiWithMic_Token()");
}

bool ClientAuthenticator::HandleMessage(CryptoPP::BufferedTransformation& message)
{
    CryptoPP::byte number = 0;
    ReadByte(message, number);
    switch (number) {
    case MsgFailure:
    case MsgSuccess:
        // A method of 0 means no request is awaiting an answer, so a success or failure now does
        // not belong to anything sent.
        if (m_methodInProgress == 0)
            Disconnect(DisconnectByApplication, "unexpected user authentication message: " + MessageName(number));
        HandleReply(number, message);
        return true;
    // A banner answers no request and may come while one is in flight, so no ReplyGuard is used
    // and the method in progress stays as it was.
    case MsgBanner: {
        std::string text, language;
        ReadString(message, text);
        ReadString(message, language);
        HandleUserAuth_Banner(text, language);
        return true;
    }
    default:
        return HandleMethodMessage(number, message);
    }
}

void ClientAuthenticator::HandleReply(CryptoPP::byte number, CryptoPP::BufferedTransformation& message)
{
    ReplyGuard guard(*this);
    if (number == MsgSuccess) {
        // Set before the handler runs, so the handler already sees the authenticated state, and an
        // exception from it does not undo that.
        m_authenticated = true;
        HandleUserAuth_Success();
        return;
    }
    std::string methods;
    bool partialSuccess = false;
    ReadString(message, methods);
    // True means the method just tried succeeded but the server requires further authentication;
    // the list then names methods that can continue.
    ReadBoolean(message, partialSuccess);
    HandleUserAuth_Failure(methods, partialSuccess);
}

// Returns false when the number does not fit the method in progress, leaving the message to the
// caller.
bool ClientAuthenticator::HandleMethodMessage(CryptoPP::byte number, CryptoPP::BufferedTransformation& message)
{
    const uint32_t method = m_methodInProgress;
    // The two GSS error messages use no ReplyGuard, because the request is still unanswered: the
    // server's failure message comes afterwards, and with the method reset to 0 HandleMessage
    // would treat it as unexpected.
    if (number == MsgGssError && method == MethodGssApiWithMicCode) {
        uint32_t major = 0, minor = 0;
        std::string text, language;
        ReadUint32(message, major);
        ReadUint32(message, minor);
        ReadString(message, text);
        ReadString(message, language);
        HandleUserAuth_GssApiWithMic_Error(major, minor, text, language);
        return true;
    }
    if (number == MsgGssErrorToken && method == MethodGssApiWithMicCode) {
        CryptoPP::SecByteBlock token;
        ReadBlockString(message, token);
        HandleUserAuth_GssApiWithMic_ErrTok(token);
        return true;
    }
    // Number 61 is accepted only for GSS-API; in keyboard-interactive it is the client's own
    // response and is not expected from the server.
    if (number == MsgMethodContinue && method == MethodGssApiWithMicCode) {
        ReplyGuard guard(*this);
        CryptoPP::SecByteBlock token;
        ReadBlockString(message, token);
        HandleUserAuth_GssApiWithMic_Token(token);
        return true;
    }
    if (number != MsgMethodReply)
        return false;
    // Number 60 is read by method: a password change request for 2, an accepted key for 4, prompts
    // for 8, the selected mechanism for 16. With none, gssapi-keyex or no method in progress it
    // has no meaning.
    switch (method) {
    case MethodPasswordCode: {
        ReplyGuard guard(*this);
        std::string prompt, language;
        ReadString(message, prompt);
        ReadString(message, language);
        HandleUserAuth_Password_ChangeReq(prompt, language);
        return true;
    }
    case MethodPublicKeyCode: {
        ReplyGuard guard(*this);
        std::string algorithm;
        CryptoPP::SecByteBlock keyBlob;
        ReadString(message, algorithm);
        ReadBlockString(message, keyBlob);
        HandleUserAuth_PublicKey_PkOk(algorithm, keyBlob);
        return true;
    }
    case MethodKbdiCode:
        HandleInfoRequest(message);
        return true;
    case MethodGssApiWithMicCode: {
        ReplyGuard guard(*this);
        CryptoPP::OID mechanism;
        ReadOid(message, mechanism);
        HandleUserAuth_GssApiWithMic_Response(mechanism);
        return true;
    }
    default:
        return false;
    }
}

// The fields must be read in wire order, so the language is read to reach the count although it is
// not handed on. With a count of 0 the handler is still called, with an empty list, since the
// server waits for a response even then.
void ClientAuthenticator::HandleInfoRequest(CryptoPP::BufferedTransformation& message)
{
    ReplyGuard guard(*this);
    std::string name, instruction, language;
    uint32_t count = 0;
    ReadString(message, name);
    ReadString(message, instruction);
    ReadString(message, language);
    ReadUint32(message, count);
    std::vector<KbdiPrompt> prompts;
    for (uint32_t i = 0; i < count; ++i) {
        KbdiPrompt prompt;
        ReadString(message, prompt.text);
        ReadBoolean(message, prompt.echo);
        prompts.push_back(std::move(prompt));
    }
    HandleUserAuth_Kbdi_InfoRequest(name, instruction, prompts);
}

} // namespace SSH
