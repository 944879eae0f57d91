// The authenticator's message layer without a server: replies with nothing in flight, banners at
// any time, method replies for a method not in progress, and the filter for server texts.
#include "ssh2/sshlib/SessionAuthenticator.h"

#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/queue.h>

#include <gtest/gtest.h>

namespace {

// Has no methods configured and is never started, so no request is in flight in these tests.
// Emitted lines are collected without their level.
class QuietAuthenticator : public SSH::SessionAuthenticator {
public:
    QuietAuthenticator() : SSH::SessionAuthenticator("host", 22, "user", {}) {}
    std::vector<std::string> lines;

protected:
    void Emit(int, const std::string& text) override { lines.push_back(text); }
};

CryptoPP::ByteQueue Message(std::initializer_list<CryptoPP::byte> bytes)
{
    CryptoPP::ByteQueue queue;
    for (CryptoPP::byte b : bytes)
        queue.Put(b);
    return queue;
}

TEST(AuthMessageTest, SuccessOrFailureWithNothingInFlightEndsTheSession)
{
    // The five zero bytes after the number make a well-formed failure body: an empty method list
    // and a false partial-success flag.
    for (const CryptoPP::byte number : {52, 51}) {
        QuietAuthenticator auth;
        CryptoPP::ByteQueue message = Message({number, 0, 0, 0, 0, 0});
        try {
            auth.HandleMessage(message);
            // Reached only if HandleMessage returns; FAIL leaves the test at once.
            FAIL() << "no disconnect";
        } catch (const SSH::CauseToDisconnect& e) {
            EXPECT_EQ(e.ReasonCode(), SSH::DisconnectByApplication);
            EXPECT_EQ(e.Description(), number == 52 ? "unexpected user authentication message: SSH_MSG_USERAUTH_SUCCESS"
                                                    : "unexpected user authentication message: SSH_MSG_USERAUTH_FAILURE");
        }
        EXPECT_FALSE(auth.m_authenticated);
    }
}

TEST(AuthMessageTest, BannerIsShownFilteredAndLeavesTheRequestStateAlone)
{
    QuietAuthenticator auth;
    // The literal is split after \x9b because a hex escape would otherwise swallow the digits 31.
    // The bytes c2 9b are the UTF-8 form of a single control character, U+009B.
    const std::string text = "Welcome\x1b[2J\r\n\x07to\xc2\x9b" "31m host";
    CryptoPP::ByteQueue message;
    message.Put(53);
    SSH::WriteString(message, text);
    SSH::WriteString(message, "en");
    EXPECT_TRUE(auth.HandleMessage(message));
    EXPECT_EQ(auth.MethodInProgress(), 0u);
    EXPECT_FALSE(auth.RequestOutstanding());
    ASSERT_EQ(auth.lines.size(), 2u);
    // Escape, bell and U+009B are gone while their printable remains such as "[2J" stay, and a
    // line feed is added at the end.
    EXPECT_EQ(auth.lines[1], "Welcome[2J\r\nto31m host\n");
}

TEST(AuthMessageTest, MethodRepliesWithoutTheirMethodInProgressAreUnimplemented)
{
    // False means the message was not taken, as opposed to the disconnect that 51 and 52 cause.
    for (const CryptoPP::byte number : {60, 61, 64, 65, 66, 79}) {
        QuietAuthenticator auth;
        CryptoPP::ByteQueue message = Message({number, 0, 0, 0, 0});
        EXPECT_FALSE(auth.HandleMessage(message)) << int(number);
    }
}

struct FilterCase {
    const char* in;
    const char* out;
};

TEST(AuthMessageTest, ServerTextKeepsPrintableTextTabsAndLineEnds)
{
    // A carriage return survives only in front of a line feed. Multi-byte text such as c3 a9
    // passes, while c2 9b is dropped as a whole. The split before "after" keeps its first letters
    // out of the hex escape.
    const FilterCase cases[] = {
        {"plain text", "plain text"},
        {"tab\there\nnext\r\nline", "tab\there\nnext\r\nline"},
        {"lone\rreturn", "lonereturn"},
        {"\x1b]0;title\x07" "after", "]0;titleafter"},
        {"del\x7f and nul", "del and nul"},
        {"caf\xc3\xa9 \xc2\x9b" "c1", "caf\xc3\xa9 c1"},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(SSH::PrintableServerText(c.in), c.out) << c.in;
}

} // namespace
