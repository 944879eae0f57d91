/*
 * Builds the library's exceptions, each constructor adding its own prefix to what() while the
 * reason, bare description and language stay in separate fields for the message to the peer.
 */
#include "ssh2/sshlib/SshErrors.h"

namespace SSH {

Err::Err(ErrorType type, const std::string& message) : CryptoPP::Exception(type, "SSH: " + message) {}

CauseToDisconnect::CauseToDisconnect(uint32_t reasonCode, const std::string& description,
                                     const std::string& language)
    : Err(OTHER_ERROR, "cause to disconnect: " + description),
      m_reasonCode(reasonCode),
      m_description(description),
      m_language(language)
{
}

// Here what() reads "SSH: cause to disconnect: User exit", while Description() is just "User
// exit".
UserExit::UserExit() : CauseToDisconnect(DisconnectByApplication, "User exit", "en") {}

ChannelOpenFailure::ChannelOpenFailure(uint32_t reasonCode, const std::string& description,
                                       const std::string& language)
    : Err(OTHER_ERROR, "channel open failure: " + description),
      m_reasonCode(reasonCode),
      m_description(description),
      m_language(language)
{
}

void Disconnect(uint32_t reasonCode, const std::string& description)
{
    throw CauseToDisconnect(reasonCode, description, "en");
}

} // namespace SSH
