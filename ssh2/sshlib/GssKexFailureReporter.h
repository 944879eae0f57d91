// Receiver of a server's SSH_MSG_KEXGSS_ERROR during a GSS-API key exchange; the session prints
// it. The exchange goes on waiting for the server, which ends the connection.
#pragma once

#include <cstdint>
#include <string>

namespace SSH {

class GssKexFailureReporter {
public:
    virtual ~GssKexFailureReporter() = default;

    // The GSS-API major and minor status, the server's message and language tag, both already
    // filtered for the terminal.
    virtual void OnKexFailure(uint32_t majorStatus, uint32_t minorStatus, const std::string& message,
                              const std::string& language) = 0;
};

} // namespace SSH
