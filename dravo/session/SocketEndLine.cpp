/*
 * Words the last line of a session from its socket error, with fixed sentences for two Winsock
 * codes.
 */
#include "dravo/session/SocketEndLine.h"

#include "foundation/SystemErrorText.h"

std::string SocketEndLine(const CryptoPP::Socket::Err& failure)
{
    switch (failure.GetErrorCode()) {
    case WSAECONNABORTED:
        return "The connection has been terminated due to a time-out or other failure. [Error WSAECONNABORTED].";
    case WSAETIMEDOUT:
        return "The connection has been terminated because of a network failure or because the server failed to "
               "respond. [Error WSAETIMEDOUT].";
    default:
        // Joins both texts with a full stop and a space, so neither part alone has to explain the
        // failure.
        return std::string(failure.what()) + ". " + std::string(SystemErrorText(failure.GetErrorCode()));
    }
}
