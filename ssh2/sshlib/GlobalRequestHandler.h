// Receiver of the reply to one of our SSH_MSG_GLOBAL_REQUESTs; replies are matched to requests
// strictly in sending order.
#pragma once

#include <cryptopp/cryptlib.h>

namespace SSH {

class Manager;

class GlobalRequestHandler {
public:
    virtual ~GlobalRequestHandler() = default;

    // Whether the reply counts as activity of the connection.
    virtual bool CountsAsActivity() const { return true; }
    // The reply: success for SSH_MSG_REQUEST_SUCCESS; reader after the message number.
    virtual void OnReply(Manager& manager, bool success, CryptoPP::BufferedTransformation& reader) = 0;
    // The manager is done with the handler (reply taken, or the manager goes).
    virtual void Release() = 0;
};

} // namespace SSH
