// Winsock error codes of system errors, and the Winsock form of failing.
#pragma once

#include <winsock2.h>

#include "kernel/fail.h"

namespace platform {

// The WSAE* code of an errno value (EAGAIN and EINPROGRESS become WSAEWOULDBLOCK, EPIPE
// WSAECONNRESET); unknown values give WSAEINVAL.
int WsaErrorFromErrno(int error);

// Sets the last error to the Winsock code of the current errno and returns the failure value.
template <class R>
R FailFromErrno(R failureValue);

} // namespace platform
