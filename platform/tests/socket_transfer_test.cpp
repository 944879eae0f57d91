// The socket classes' transfers on sockets their owner left blocking: they never wait, they leave
// the socket's mode as it was, and what they move arrives whole and in order.
#include "winsock_test_support.h"

#include "winsock/socket_now.h"
#include "winsock/socket_table.h"

#include <cryptopp_network/socket.h>

#include <fcntl.h>

#include <string>

namespace {

using SocketTransfer = WinsockTest;

// Reads the mode from the descriptor itself. A socket that the table does not know also gives
// false.
bool IsNonBlocking(SOCKET s)
{
    auto record = platform::FindSocket(s);
    return record && (fcntl(record->fd, F_GETFL) & O_NONBLOCK) != 0;
}

// Builds lowercase text whose 23-letter cycle shifts every 4099 bytes, so that lost or swapped
// blocks show up in a comparison. Byte 0 is 'a'; byte 4099 is 'a' + 5 + 1 = 'g', where the plain
// cycle would give 'f'. The largest offset is 22 + 2, which is 'y'.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 23 + i / 4099 % 3);
    return bytes;
}

// Takes what the source can pass on now, waiting for the socket between pumps, until `size` bytes.
std::string ReceiveAll(CryptoPP::SocketSource& source, std::size_t size)
{
    std::string received;
    // Can return more than `size`, since each pump takes whatever is there, or less if the pumps
    // run out. A `size` of zero returns at once without touching the socket.
    for (int pump = 0; pump < 100000 && received.size() < size; ++pump) {
        CryptoPP::lword count = CryptoPP::LWORD_MAX;
        source.GeneralPump2(count, true, 0);
        std::string taken(static_cast<std::size_t>(source.MaxRetrievable()), '\0');
        source.Get(reinterpret_cast<CryptoPP::byte*>(taken.data()), taken.size());
        received += taken;
        // The count went in as a limit and came back as the number of bytes pumped. Only a pump
        // that moved nothing waits, for at most five seconds.
        if (count == 0) {
            CryptoPP::WaitObjectContainer container;
            source.GetWaitObjects(container, CryptoPP::CallStack("test", nullptr));
            container.Wait(5000);
        }
    }
    return received;
}

TEST_F(SocketTransfer, NowFormsNeverWaitAndLeaveABlockingSocketBlocking)
{
    LoopbackPair pair;
    char byte = 0;
    EXPECT_EQ(platform::ReceiveNow(pair.client, &byte, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    const std::string chunk(64 * 1024, 'f');
    // Nobody reads from the server end, so the buffers fill and a send is finally refused. The cap
    // turns a peer that never fills into a failure instead of an endless loop.
    int sends = 0;
    while (platform::SendNow(pair.client, chunk.data(), static_cast<int>(chunk.size())) != SOCKET_ERROR)
        ASSERT_LT(++sends, 10000) << "the peer's receive buffer never filled";
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_FALSE(IsNonBlocking(pair.client));
    EXPECT_EQ(platform::SendNow(INVALID_SOCKET, chunk.data(), 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(SocketTransfer, SourceAndSinkMoveBulkDataInOrderWithoutChangingTheMode)
{
    LoopbackPair pair;
    CryptoPP::SocketSink sink(pair.client, 1024, 16 * 1024);
    CryptoPP::SocketSource source(pair.server);
    const std::string small = "buffered first;";
    const std::string bulk = Pattern(3 * 1024 * 1024 + 17);
    // The small put stays buffered below the flush bound; the bulk put behind it must not overtake it.
    sink.Put(reinterpret_cast<const CryptoPP::byte*>(small.data()), small.size());
    EXPECT_EQ(sink.GetCurrentBufferSize(), small.size());
    std::string received;
    bool taken = false;
    for (int round = 0; round < 100000 && !taken; ++round) {
        // A non-zero result means the put is unfinished, so the next round repeats it with the
        // same arguments. Reading in between makes room for it, as both ends run on this thread.
        taken = sink.Put2(reinterpret_cast<const CryptoPP::byte*>(bulk.data()), bulk.size(), 0, false) == 0;
        received += ReceiveAll(source, 1);
    }
    ASSERT_TRUE(taken);
    received += ReceiveAll(source, small.size() + bulk.size() - received.size());
    // Compared as a plain truth value, so a mismatch reports a length and not megabytes of text.
    EXPECT_TRUE(received == small + bulk) << "received " << received.size() << " bytes, not the bytes sent";
    EXPECT_FALSE(IsNonBlocking(pair.client));
    EXPECT_FALSE(IsNonBlocking(pair.server));
}

TEST_F(SocketTransfer, BulkPutsPartlySentAtOnceKeepTheirOrder)
{
    LoopbackPair pair;
    // The three parts come to 3145738 bytes, below the 0x400000 (4194304) given here. That matters
    // because nothing is read until all three puts have returned.
    CryptoPP::SocketSink sink(pair.client, 0x400000, 32768);
    CryptoPP::SocketSource source(pair.server);
    const std::string first = Pattern(1024 * 1024 + 3);
    const std::string small = "between";
    const std::string last = Pattern(2 * 1024 * 1024);
    for (const std::string* part : {&first, &small, &last})
        sink.Put(reinterpret_cast<const CryptoPP::byte*>(part->data()), part->size());
    std::string received;
    // Alternates sending and receiving until the sink holds nothing; what is still in transit is
    // collected after the loop.
    for (int round = 0; round < 100000 && sink.GetCurrentBufferSize() > 0; ++round) {
        sink.Flush(false);
        received += ReceiveAll(source, 1);
    }
    EXPECT_EQ(sink.GetCurrentBufferSize(), 0u);
    received += ReceiveAll(source, first.size() + small.size() + last.size() - received.size());
    EXPECT_TRUE(received == first + small + last) << "received " << received.size() << " bytes, not the bytes sent";
}

} // namespace
