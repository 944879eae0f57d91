/*
 * Checks the texts, fields and class relations of the library's exceptions. The prefixes belong to
 * what(), while Description() stays the bare text that can go to the peer. The last test fixes
 * which handlers catch which exception, something code that catches by base class relies on.
 */
#include "ssh2/sshlib/SshErrors.h"

#include <gtest/gtest.h>

namespace {

TEST(SshErrors, TextsCarryBothPrefixesButTheDescriptionDoesNot)
{
    const SSH::CauseToDisconnect cause(SSH::DisconnectProtocolError, "padding too short", "en");
    EXPECT_STREQ(cause.what(), "SSH: cause to disconnect: padding too short");
    EXPECT_EQ(cause.Description(), "padding too short");
    EXPECT_EQ(cause.GetErrorType(), CryptoPP::Exception::OTHER_ERROR);

    // An empty description still leaves the whole prefix, with its trailing colon and space.
    const SSH::ChannelOpenFailure failure(3, "", "en");
    EXPECT_STREQ(failure.what(), "SSH: channel open failure: ");
    EXPECT_EQ(failure.Description(), "");
    EXPECT_EQ(failure.ReasonCode(), 3u);

    const SSH::UserExit exit;
    EXPECT_STREQ(exit.what(), "SSH: cause to disconnect: User exit");
    EXPECT_EQ(exit.ReasonCode(), SSH::DisconnectByApplication);
    EXPECT_EQ(exit.Language(), "en");
}

TEST(SshErrors, CopiesKeepEveryField)
{
    const SSH::CauseToDisconnect original(9, "signature check failed", "en");
    const SSH::CauseToDisconnect copy(original);
    EXPECT_EQ(copy.ReasonCode(), 9u);
    EXPECT_EQ(copy.Description(), "signature check failed");
    EXPECT_STREQ(copy.what(), original.what());
}

TEST(SshErrors, HandlersCatchTheRightFamily)
{
    EXPECT_THROW(throw SSH::UserExit(), SSH::CauseToDisconnect);
    EXPECT_THROW(throw SSH::UserExit(), SSH::Err);
    EXPECT_THROW(throw SSH::UserExit(), CryptoPP::Exception);
    EXPECT_THROW(throw SSH::RemoteNotResponding(), SSH::RemoteDisconnect);
    bool caughtAsCryptoError = false;
    try {
        // The inner handler would take the exception if RemoteNotResponding derived from
        // CryptoPP::Exception. The flag stays false because it passes on to the outer one.
        try {
            throw SSH::RemoteNotResponding();
        } catch (const CryptoPP::Exception&) {
            caughtAsCryptoError = true;
        }
    } catch (const SSH::RemoteDisconnect&) {
    }
    EXPECT_FALSE(caughtAsCryptoError);
}

} // namespace
