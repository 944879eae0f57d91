// The process's socket table and Winsock start count.
#include "winsock/socket_table.h"

#include "kernel/fail.h"

#include <atomic>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::atomic<int> g_startCount{0};

struct Table {
    std::mutex lock;
    std::map<SOCKET, std::shared_ptr<SocketRecord>> sockets;
};

Table& Sockets()
{
    static Table* table = new Table; // never destroyed: sockets may be closed during exit
    return *table;
}

// Shared body of FindSocket and RemoveSocket. It runs take while the table lock is held, so
// looking up and erasing are one step: when two threads remove the same socket, one gets the
// record and the other WSAENOTSOCK.
template <class Take>
std::shared_ptr<SocketRecord> Lookup(SOCKET s, Take take)
{
    if (!SocketsStarted())
        return Fail(WSANOTINITIALISED, std::shared_ptr<SocketRecord>());
    Table& table = Sockets();
    std::lock_guard lock(table.lock);
    auto found = table.sockets.find(s);
    if (found == table.sockets.end())
        return Fail(WSAENOTSOCK, std::shared_ptr<SocketRecord>());
    return take(table.sockets, found);
}

} // namespace

bool SocketRecord::Post(LONG events, int error)
{
    bool fresh = false;
    // Bit n of the mask owns errors[n]; FD_CONNECT, for example, is bit 4 and uses errors[4]. An
    // event that is still pending is skipped, so it keeps its first error and does not count as
    // new.
    for (int bit = 0; bit < FD_MAX_EVENTS; ++bit) {
        LONG event = LONG{1} << bit;
        if ((events & event) && (selected & event) && !(pending & event)) {
            pending |= event;
            errors[bit] = error;
            fresh = true;
        }
    }
    return fresh;
}

bool SocketsStarted() { return g_startCount.load() > 0; }
void AdjustStartCount(int change) { g_startCount += change; }

SOCKET InsertSocket(int fd)
{
    Table& table = Sockets();
    std::lock_guard lock(table.lock);
    auto socket = static_cast<SOCKET>(fd);
    table.sockets[socket] = std::make_shared<SocketRecord>(fd);
    return socket;
}

std::shared_ptr<SocketRecord> FindSocket(SOCKET s)
{
    return Lookup(s, [](auto&, auto found) { return found->second; });
}

std::shared_ptr<SocketRecord> RemoveSocket(SOCKET s)
{
    return Lookup(s, [](auto& sockets, auto found) {
        // The pointer is copied before the erase, which destroys the map's own reference; the
        // caller's copy keeps the record alive.
        auto record = found->second;
        sockets.erase(found);
        return record;
    });
}

} // namespace platform
