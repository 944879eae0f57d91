// send and recv that never wait, whatever blocking mode the socket's owner chose, and leave that
// mode as it is: the results, errors and network-event re-arming of send and recv, with
// WSAEWOULDBLOCK where the socket cannot take or give bytes at once. For the layer's socket classes,
// which move data on every pass of a wait loop.
#pragma once

#include <winsock2.h>

namespace platform {

int SendNow(SOCKET s, const char* buf, int len);
int ReceiveNow(SOCKET s, char* buf, int len);

} // namespace platform
