// The connection manager's view of user authentication: started when the "ssh-userauth" service
// is accepted, fed every message numbered 50 to 79 until it reports the user authenticated.
#pragma once

#include <cryptopp/cryptlib.h>

namespace SSH {

class Manager;

class UserAuthHandler {
public:
    virtual ~UserAuthHandler() = default;

    // The service was accepted: send the first request.
    virtual void Start() = 0;
    // One message, positioned at its number; false when the number means nothing here (the
    // manager then answers SSH_MSG_UNIMPLEMENTED).
    virtual bool HandleMessage(CryptoPP::BufferedTransformation& message) = 0;

    // Set by the handler on SSH_MSG_USERAUTH_SUCCESS; gates the connection protocol.
    bool m_authenticated = false;
    // Set by the manager's constructor; not owned.
    Manager* m_manager = nullptr;
};

} // namespace SSH
