// The sockets of the process: a SOCKET is the descriptor of a socket made by socket() or accept(),
// with the record of its network-event selection. Every field of a record changes under WaitLock(),
// because waits on a selected event read it from their poll.
#pragma once

#include <winsock2.h>

#include "kernel/event_object.h"

#include <memory>

namespace platform {

struct SocketRecord {
    explicit SocketRecord(int descriptor) : fd(descriptor) {}
    const int fd;
    bool listening = false;
    bool connecting = false; // a non-blocking connect is under way
    bool connected = false;
    bool readArmed = true;   // FD_READ may be reported (re-armed by recv)
    bool writeArmed = false; // FD_WRITE may be reported (armed by a connect's end and a blocked send)
    bool closeReported = false;
    std::shared_ptr<EventObject> event; // of WSAEventSelect, or null
    LONG selected = 0;                  // FD_* events selected onto the event
    LONG pending = 0;                   // selected events that happened and were not yet enumerated
    int errors[FD_MAX_EVENTS] = {};

    // Records the events that happened (with their error, under FD_<n>_BIT) for the selection.
    // True when one of them is selected and new.
    bool Post(LONG events, int error = 0);
};

// Between WSAStartup and the matching WSACleanup.
bool SocketsStarted();
void AdjustStartCount(int change);

// Ends the socket's network-event selection; the caller holds WaitLock().
void Unselect(SocketRecord& socket);

// Enters a new descriptor; INVALID_SOCKET with the last error set when the table cannot take it.
SOCKET InsertSocket(int fd);
// The record of a socket, or null with WSANOTINITIALISED or WSAENOTSOCK as the last error.
std::shared_ptr<SocketRecord> FindSocket(SOCKET s);
// Takes the socket out of the table; null with the last error set as FindSocket does.
std::shared_ptr<SocketRecord> RemoveSocket(SOCKET s);

} // namespace platform
