// "password" with a change request, against a test-only server side made of the library's own
// packet decoder: the server asks for a new password, the client sends old and new ones, and the
// method keeps the new one once the server accepts it; a refused change ends the session.
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/tests/AuthPeer.h"

#include <gtest/gtest.h>

namespace {

constexpr CryptoPP::byte kMsgPasswordChangeRequest = 60;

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
    PasswordChangePeer() : m_configured(Password("old")), auth(m_configured), m_peer(auth) {}

    std::vector<std::string> Sent() { return m_peer.Sent(); }

    void ReplyChangeRequest()
    {
        m_peer.Reply([](CryptoPP::BufferedTransformation& out) {
            SSH::WriteByte(out, kMsgPasswordChangeRequest);
            SSH::WriteString(out, "Password expired\x1b[2J, choose another");
            SSH::WriteString(out, "en");
        });
    }

    std::shared_ptr<SSH::UserAuthMethodPassword> m_configured;
    ChangingAuthenticator auth;
    SshTest::AuthPeer m_peer;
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
    ASSERT_EQ(auth.lines.size(), 3u);
    EXPECT_EQ(auth.lines[1].rfind("Authentication succeeded. Password change has been requested. Remaining "
                                  "authentication methods: '",
                                  0),
              0u)
        << auth.lines[1];
    EXPECT_EQ(auth.lines[2], "Attempting 'password' authentication. Doing password change.");
    EXPECT_EQ(auth.PendingPasswordChange()->prompt, "Password expired[2J, choose another");
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const PasswordRequest second = ParsePasswordRequest(sent[0]);
    EXPECT_TRUE(second.change);
    EXPECT_EQ(second.password, "old");
    EXPECT_EQ(second.newPassword, "new-Pw-7");

    m_peer.Reply([](CryptoPP::BufferedTransformation& out) { SSH::WriteByte(out, 52); });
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
