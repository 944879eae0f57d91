// "password" with a change request, against a test-only server side made of the library's own
// packet decoder: the server asks for a new password, the client sends old and new ones, and the
// method keeps the new one once the server accepts it; a refused change ends the session.
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/PacketDecoder.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/SessionAuthenticator.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/VersionExchange.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>

#include <gtest/gtest.h>

namespace {

constexpr CryptoPP::byte kMsgIgnore = 2;
constexpr CryptoPP::byte kMsgPasswordChangeRequest = 60;

class PasswordMessageList : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool) override
    {
        m_current.append(reinterpret_cast<const char*>(data), length);
        if (messageEnd) {
            if (m_current.empty() || static_cast<CryptoPP::byte>(m_current[0]) != kMsgIgnore)
                messages.push_back(m_current);
            m_current.clear();
        }
        return 0;
    }
    std::vector<std::string> messages;

private:
    std::string m_current;
};

// Offers, once the configured methods are used up, one password change per change request.
class ChangingAuthenticator : public SSH::SessionAuthenticator {
public:
    explicit ChangingAuthenticator(SSH::UserAuthMethodPtr configured)
        : SSH::SessionAuthenticator("host", 22, "user", {std::move(configured)})
    {
    }
    std::shared_ptr<SSH::UserAuthMethodPassword> change;
    std::vector<std::string> lines;

protected:
    void Emit(int, const std::string& text) override { lines.push_back(text); }
    SSH::UserAuthMethodPtr QueryMethod() override
    {
        if (LastResult() != 3 || !change)
            return nullptr;
        return std::exchange(change, nullptr);
    }
};

class PasswordTestManager : public SSH::Manager {
public:
    using SSH::Manager::Manager;
    unsigned int GetMaxWaitObjects() const override { return 4032; }
};

std::shared_ptr<SSH::UserAuthMethodPassword> Password(const char* password, const char* newPassword = nullptr)
{
    auto method = std::make_shared<SSH::UserAuthMethodPassword>();
    method->password = SSH::SecretText(password);
    if (newPassword) {
        method->newPassword = SSH::SecretText(newPassword);
        method->change = true;
    }
    return method;
}

// The fields of a "password" request: old password, and the new one when it is a change.
struct PasswordRequest {
    std::string user;
    bool change = false;
    std::string password;
    std::string newPassword;
};

PasswordRequest ParsePasswordRequest(const std::string& message)
{
    CryptoPP::ByteQueue queue;
    queue.Put(reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size());
    SSH::ExpectMessageNumber(queue, 50);
    PasswordRequest request;
    std::string service;
    std::string method;
    SSH::ReadString(queue, request.user);
    SSH::ReadString(queue, service);
    SSH::ReadString(queue, method);
    EXPECT_EQ(service, "ssh-connection");
    EXPECT_EQ(method, "password");
    SSH::ReadBoolean(queue, request.change);
    SSH::ReadString(queue, request.password);
    if (request.change)
        SSH::ReadString(queue, request.newPassword);
    EXPECT_EQ(queue.MaxRetrievable(), 0u);
    return request;
}

class PasswordChangePeer : public testing::Test {
protected:
    PasswordChangePeer()
        : m_client(m_rng, nullptr, 26214400, 10000, -1),
          m_server(m_rng, nullptr, 26214400, 10000, -1),
          m_configured(Password("old")),
          auth(m_configured),
          m_toServer(new CryptoPP::ByteQueue),
          m_manager(m_client, auth, new SSH::PacketEncoder(m_client, m_toServer)),
          m_fromClient(new PasswordMessageList),
          m_serverDecoder(m_server, m_fromClient)
    {
        m_server.SetProtocolSide(SSH::SideServer);
        SSH::SendVersionLine(m_client, m_manager.Output(), SSH::VersionInfo("changetest 1.0", false));
        m_toServer->TransferAllTo(m_serverDecoder);
        m_fromClient->messages.clear();
        m_server.m_receiveState = 1; // binary packets from here on
    }

    // The client's messages since the last call, SSH_MSG_IGNORE left out.
    std::vector<std::string> Sent()
    {
        m_toServer->TransferAllTo(m_serverDecoder);
        std::vector<std::string> sent;
        sent.swap(m_fromClient->messages);
        return sent;
    }

    void Reply(const std::function<void(CryptoPP::BufferedTransformation&)>& write)
    {
        CryptoPP::ByteQueue message;
        write(message);
        ASSERT_TRUE(auth.HandleMessage(message));
    }

    void ReplyChangeRequest()
    {
        Reply([](CryptoPP::BufferedTransformation& out) {
            SSH::WriteByte(out, kMsgPasswordChangeRequest);
            SSH::WriteString(out, "Password expired\x1b[2J, choose another");
            SSH::WriteString(out, "en");
        });
    }

    CryptoPP::AutoSeededRandomPool m_rng;
    SSH::Transport m_client;
    SSH::Transport m_server;
    std::shared_ptr<SSH::UserAuthMethodPassword> m_configured;
    ChangingAuthenticator auth;
    CryptoPP::ByteQueue* m_toServer;
    PasswordTestManager m_manager;
    PasswordMessageList* m_fromClient;
    SSH::PacketDecoder m_serverDecoder;
};

TEST_F(PasswordChangePeer, ChangeRequestIsAnsweredWithOldAndNewPasswordAndTheNewOneIsKept)
{
    auto change = Password("old", "new-Pw-7");
    auth.change = change;
    auth.Start();
    std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const PasswordRequest first = ParsePasswordRequest(sent[0]);
    EXPECT_EQ(first.user, "user");
    EXPECT_FALSE(first.change);
    EXPECT_EQ(first.password, "old");

    ReplyChangeRequest();
    EXPECT_EQ(auth.LastResult(), 3);
    EXPECT_NE(std::find(auth.lines.begin(), auth.lines.end(),
                        "Authentication succeeded. Password change has been requested. Password expired[2J, choose "
                        "another"),
              auth.lines.end());
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const PasswordRequest second = ParsePasswordRequest(sent[0]);
    EXPECT_TRUE(second.change);
    EXPECT_EQ(second.password, "old");
    EXPECT_EQ(second.newPassword, "new-Pw-7");

    Reply([](CryptoPP::BufferedTransformation& out) { SSH::WriteByte(out, 52); });
    EXPECT_TRUE(auth.m_authenticated);
    EXPECT_EQ(auth.LastResult(), 0);
    EXPECT_FALSE(change->change);
    EXPECT_EQ(change->password, SSH::SecretText("new-Pw-7"));
    EXPECT_TRUE(change->newPassword.empty());
}

// A change the server refuses leaves nothing to try: the menu gives no method, the session ends
// as cancelled, never as a success, and the method keeps its old password.
TEST_F(PasswordChangePeer, RefusedChangeEndsWithoutALogin)
{
    auto change = Password("old", "new-Pw-7");
    auth.change = change;
    auth.Start();
    Sent();
    ReplyChangeRequest();
    Sent();
    CryptoPP::ByteQueue failure;
    SSH::WriteByte(failure, 51);
    SSH::WriteString(failure, "password");
    SSH::WriteBoolean(failure, false);
    try {
        auth.HandleMessage(failure);
        FAIL() << "the authentication went on";
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.ReasonCode(), SSH::DisconnectAuthCancelledByUser);
        EXPECT_EQ(e.Description(), "user authentication canceled");
    }
    EXPECT_FALSE(auth.m_authenticated);
    EXPECT_TRUE(change->change);
    EXPECT_EQ(change->password, SSH::SecretText("old"));
    EXPECT_TRUE(Sent().empty());
}

} // namespace
