// WSAEventSelect and WSAEnumNetworkEvents: a selected socket is the poll source of its event, so
// a wait on the event polls the socket and records the network events that happened.
#include "winsock/net_posix.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

#include <cerrno>
#include <mutex>
#include <poll.h>

namespace platform {
namespace {

// Turns poll readiness on a socket into pending network events. WSAEventSelect binds a
// SelectedSocket to the event; its Target says what to poll for and its OnReady records what
// happened through Post, both working from flags in the shared SocketRecord. WSAEnumNetworkEvents
// then hands over the pending set and clears it. Both Winsock calls take WaitLock before they
// touch that state.
constexpr LONG kReadEvents = FD_READ | FD_ACCEPT | FD_CLOSE;

class SelectedSocket : public PollSource {
public:
    explicit SelectedSocket(std::shared_ptr<SocketRecord> record) : m_record(std::move(record)) {}

    PollTarget Target() const override
    {
        const SocketRecord& socket = *m_record;
        short events = 0;
        // A connect finishes by making the socket writable, so POLLOUT is needed while connecting
        // even when FD_WRITE was not selected.
        if (socket.connecting || (socket.writeArmed && (socket.selected & FD_WRITE)))
            events |= POLLOUT;
        // Unread data keeps a descriptor readable, so POLLIN is left out once the event is posted,
        // until a receive sets readArmed again.
        if ((socket.connected || socket.listening) && socket.readArmed && !socket.closeReported &&
            (socket.selected & kReadEvents))
            events |= POLLIN;
        return events ? PollTarget{socket.fd, events} : PollTarget{};
    }

    bool OnReady(short revents) override
    {
        SocketRecord& socket = *m_record;
        bool fresh = false;
        // EndConnect posts FD_WRITE itself, so the write branch must not run for the same POLLOUT.
        // The read check below still runs, as the socket may now be connected.
        if (socket.connecting && (revents & (POLLOUT | POLLERR | POLLHUP)))
            fresh |= EndConnect(socket);
        else if (socket.writeArmed && (revents & POLLOUT)) {
            socket.writeArmed = false;
            fresh |= socket.Post(FD_WRITE);
        }
        if ((socket.connected || socket.listening) && (revents & (POLLIN | POLLERR | POLLHUP)))
            fresh |= NoteReadable(socket);
        return fresh;
    }

private:
    static bool EndConnect(SocketRecord& socket)
    {
        int error = 0;
        // If the query itself fails, its errno stands in for the connect error.
        if (posix::TakePendingError(socket.fd, error) != 0)
            error = errno;
        socket.connecting = false;
        socket.connected = error == 0;
        socket.writeArmed = false;
        return socket.Post(error == 0 ? FD_CONNECT | FD_WRITE : FD_CONNECT, error == 0 ? 0 : WsaErrorFromErrno(error));
    }

    static bool NoteReadable(SocketRecord& socket)
    {
        if (!socket.readArmed || socket.closeReported)
            return false;
        // A listening socket has no data to peek at; the failed peek would be taken for a close.
        if (socket.listening) {
            socket.readArmed = false;
            return socket.Post(FD_ACCEPT);
        }
        // The peek tells data from the end: 1 posts FD_READ, 0 posts FD_CLOSE without error, and a
        // failure such as ECONNRESET posts FD_CLOSE with its code.
        long peeked = posix::PeekNow(socket.fd);
        if (peeked > 0) {
            socket.readArmed = false;
            return socket.Post(FD_READ);
        }
        if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        socket.closeReported = true;
        return socket.Post(FD_CLOSE, peeked == 0 ? 0 : WsaErrorFromErrno(errno));
    }

    std::shared_ptr<SocketRecord> m_record;
};

} // namespace

// The caller holds WaitLock. The poll source is unbound first, while the record still has its
// event.
void Unselect(SocketRecord& socket)
{
    if (socket.event)
        socket.event->BindPollSource(nullptr);
    socket.event.reset();
    socket.selected = 0;
    socket.pending = 0;
}

} // namespace platform

using namespace platform;

int WSAAPI WSAEventSelect(SOCKET s, WSAEVENT hEventObject, LONG lNetworkEvents)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (lNetworkEvents & ~FD_ALL_EVENTS)
        return Fail(WSAEINVAL, SOCKET_ERROR);
    std::shared_ptr<EventObject> event;
    if (lNetworkEvents != 0) {
        event = ResolveHandleAs<EventObject>(hEventObject);
        if (!event)
            return Fail(WSAEINVAL, SOCKET_ERROR);
    }
    // This comes before the check for an empty selection, so cancelling with 0 also leaves the
    // socket non-blocking.
    if (posix::SetNonBlocking(record->fd, true) != 0)
        return FailFromErrno(SOCKET_ERROR);
    std::lock_guard lock(WaitLock());
    Unselect(*record);
    if (!event)
        return 0;
    record->event = event;
    record->selected = lNetworkEvents;
    event->BindPollSource(std::make_shared<SelectedSocket>(record));
    return 0;
}

int WSAAPI WSAEnumNetworkEvents(SOCKET s, WSAEVENT hEventObject, LPWSANETWORKEVENTS lpNetworkEvents)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (!lpNetworkEvents)
        return Fail(WSAEFAULT, SOCKET_ERROR);
    std::shared_ptr<EventObject> event;
    if (hEventObject) {
        event = ResolveHandleAs<EventObject>(hEventObject);
        if (!event)
            return Fail(WSAEINVAL, SOCKET_ERROR);
    }
    std::lock_guard lock(WaitLock());
    lpNetworkEvents->lNetworkEvents = record->pending;
    // With FD_READ and FD_CLOSE pending (0x21), bits 0 and 5 take their recorded errors and the
    // other slots become 0.
    for (int bit = 0; bit < FD_MAX_EVENTS; ++bit)
        lpNetworkEvents->iErrorCode[bit] = (record->pending & (LONG{1} << bit)) ? record->errors[bit] : 0;
    record->pending = 0;
    if (event)
        event->Reset();
    return 0;
}

// Manual reset: the event stays signalled through waits until it is reset, as WSAEnumNetworkEvents
// does when given the handle.
WSAEVENT WSAAPI WSACreateEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }
BOOL WSAAPI WSACloseEvent(WSAEVENT hEvent) { return CloseHandle(hEvent); }
