// The SSH library's exception family. Protocol violations travel as CauseToDisconnect, whose three
// fields are those of the SSH_MSG_DISCONNECT the connection manager sends for it.
#pragma once

#include <cryptopp/cryptlib.h>

#include <cstdint>
#include <exception>
#include <string>

namespace SSH {

// SSH_DISCONNECT_* reason codes the library raises (RFC 4253 section 11.1).
inline constexpr uint32_t DisconnectProtocolError = 2;
inline constexpr uint32_t DisconnectKeyExchangeFailed = 3;
inline constexpr uint32_t DisconnectMacError = 5;
inline constexpr uint32_t DisconnectCompressionError = 6;
inline constexpr uint32_t DisconnectServiceNotAvailable = 7;
inline constexpr uint32_t DisconnectHostKeyNotVerifiable = 9;
inline constexpr uint32_t DisconnectByApplication = 11;
inline constexpr uint32_t DisconnectAuthCancelledByUser = 13;
inline constexpr uint32_t DisconnectNoMoreAuthMethods = 14;

// Root of the library's own errors; what() is "SSH: " and the message.
class Err : public CryptoPP::Exception {
public:
    Err(ErrorType type, const std::string& message);
};

// A protocol failure that ends the session with SSH_MSG_DISCONNECT.
class CauseToDisconnect : public Err {
public:
    CauseToDisconnect(uint32_t reasonCode, const std::string& description, const std::string& language);

    uint32_t ReasonCode() const { return m_reasonCode; }
    // The text sent to the peer, without the prefixes what() shows.
    const std::string& Description() const { return m_description; }
    const std::string& Language() const { return m_language; }

private:
    uint32_t m_reasonCode;
    std::string m_description;
    std::string m_language;
};

// The user ended the session.
class UserExit : public CauseToDisconnect {
public:
    UserExit();
};

// The fields of an SSH_MSG_CHANNEL_OPEN_FAILURE.
class ChannelOpenFailure : public Err {
public:
    ChannelOpenFailure(uint32_t reasonCode, const std::string& description, const std::string& language);

    uint32_t ReasonCode() const { return m_reasonCode; }
    const std::string& Description() const { return m_description; }
    const std::string& Language() const { return m_language; }

private:
    uint32_t m_reasonCode;
    std::string m_description;
    std::string m_language;
};

// The server closed the connection; deliberately not an Err.
class RemoteDisconnect : public std::exception {};

// The server stopped answering keep-alive requests.
class RemoteNotResponding : public RemoteDisconnect {};

// Throws CauseToDisconnect with the reason, the description and language "en".
[[noreturn]] void Disconnect(uint32_t reasonCode, const std::string& description);

} // namespace SSH
