// A measuring shim for Linux, loaded with LD_PRELOAD into a client (dravo, or OpenSSH's ssh under
// sftp): it times, on the process's TCP connections, the client's share of every round trip. The
// kernel stamps each received segment (SO_TIMESTAMPNS); the shim turns the reads of a TCP socket
// into recvmsg calls to get that stamp, and notes the time each send starts. Per connection:
//   turnaround: from the stamp of the last bytes received before a send to the start of that send,
//               that is, from a reply's last byte on the socket to the next request leaving;
//   outside:    from the start of a send to the stamp of the next bytes received (the peer's
//               share, with both kernels).
// When a connection closes (or the process ends) one line goes to the file named by
// ROUND_TRIP_PROBE (appended), else to standard error: the program, the counts, the median, 10th
// and 90th percentile of both in microseconds, and their sums in milliseconds. A bench tool, never linked into a program.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kMaxFd = 4096;

enum FdKind : unsigned char { Unknown = 0, Tcp = 1, Other = 2 };

struct Connection {
    int64_t lastReceived = 0; // kernel stamp of the last bytes received, 0 after a send
    int64_t lastSent = 0;     // start of the last send, 0 after a receive
    uint64_t received = 0;
    uint64_t sent = 0;
    std::vector<int64_t> turnaround;
    std::vector<int64_t> outside;
};

std::mutex g_lock;
FdKind g_kinds[kMaxFd];
Connection* g_connections[kMaxFd];

using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using RecvFn = ssize_t (*)(int, void*, size_t, int);
using SendFn = ssize_t (*)(int, const void*, size_t, int);
using SendmsgFn = ssize_t (*)(int, const msghdr*, int);
using WritevFn = ssize_t (*)(int, const iovec*, int);
using CloseFn = int (*)(int);

template <class Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int64_t RealtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// With g_lock held.
bool IsTcp(int fd)
{
    if (fd < 0 || fd >= kMaxFd)
        return false;
    if (g_kinds[fd] == Unknown) {
        int type = 0;
        int domain = 0;
        socklen_t length = sizeof type;
        const bool stream = getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
        length = sizeof domain;
        const bool inet = getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 &&
                          (domain == AF_INET || domain == AF_INET6);
        g_kinds[fd] = stream && inet ? Tcp : Other;
        if (g_kinds[fd] == Tcp) {
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            g_connections[fd] = new Connection;
        }
    }
    return g_kinds[fd] == Tcp;
}

bool TcpFd(int fd)
{
    std::lock_guard lock(g_lock);
    return IsTcp(fd);
}

void OnSendStart(int fd, int64_t now)
{
    std::lock_guard lock(g_lock);
    Connection& c = *g_connections[fd];
    if (c.lastReceived != 0)
        c.turnaround.push_back(now - c.lastReceived);
    c.lastReceived = 0;
    c.lastSent = now;
}

void OnSent(int fd, ssize_t bytes)
{
    if (bytes <= 0)
        return;
    std::lock_guard lock(g_lock);
    g_connections[fd]->sent += static_cast<uint64_t>(bytes);
}

void OnReceived(int fd, ssize_t bytes, int64_t stamp)
{
    if (bytes <= 0)
        return;
    std::lock_guard lock(g_lock);
    Connection& c = *g_connections[fd];
    c.received += static_cast<uint64_t>(bytes);
    if (stamp == 0)
        stamp = RealtimeNs();
    if (c.lastSent != 0)
        c.outside.push_back(stamp - c.lastSent);
    c.lastSent = 0;
    c.lastReceived = stamp;
}

// A read of a TCP socket as recvmsg with the kernel's stamp of the bytes.
ssize_t StampedReceive(int fd, void* data, size_t size, int flags)
{
    iovec part{data, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) * 2];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    static const auto next = Next<ssize_t (*)(int, msghdr*, int)>("recvmsg");
    const ssize_t got = next(fd, &message, flags);
    if ((flags & MSG_PEEK) != 0)
        return got;
    const int saved = errno;
    int64_t stamp = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts{};
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            stamp = int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
        }
    }
    OnReceived(fd, got, stamp);
    errno = saved;
    return got;
}

int64_t TotalMs(const std::vector<int64_t>& values)
{
    int64_t total = 0;
    for (int64_t value : values)
        total += value;
    return total / 1000000;
}

int64_t Percentile(std::vector<int64_t>& values, double share)
{
    if (values.empty())
        return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at] / 1000;
}

// With g_lock held.
void Report(Connection& c)
{
    if (c.sent == 0 && c.received == 0)
        return;
    char program[256] = "?";
    if (FILE* comm = std::fopen("/proc/self/comm", "r")) {
        if (std::fgets(program, sizeof program, comm))
            program[std::strcspn(program, "\n")] = '\0';
        std::fclose(comm);
    }
    char line[512];
    const int length = std::snprintf(
        line, sizeof line,
        "%s pid %d: sent %llu received %llu bytes | turnaround n %zu median %lld p10 %lld p90 %lld us"
        " total %lld ms | outside n %zu median %lld p10 %lld p90 %lld us total %lld ms\n",
        program, static_cast<int>(getpid()), static_cast<unsigned long long>(c.sent),
        static_cast<unsigned long long>(c.received), c.turnaround.size(),
        static_cast<long long>(Percentile(c.turnaround, 0.5)), static_cast<long long>(Percentile(c.turnaround, 0.1)),
        static_cast<long long>(Percentile(c.turnaround, 0.9)), static_cast<long long>(TotalMs(c.turnaround)),
        c.outside.size(),
        static_cast<long long>(Percentile(c.outside, 0.5)), static_cast<long long>(Percentile(c.outside, 0.1)),
        static_cast<long long>(Percentile(c.outside, 0.9)), static_cast<long long>(TotalMs(c.outside)));
    const char* path = std::getenv("ROUND_TRIP_PROBE");
    const int out = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : 2;
    if (out < 0)
        return;
    static const auto write = Next<WriteFn>("write");
    [[maybe_unused]] ssize_t written = write(out, line, static_cast<size_t>(length));
    if (path)
        Next<CloseFn>("close")(out);
    c = Connection();
}

struct ReportAtExit {
    ~ReportAtExit()
    {
        std::lock_guard lock(g_lock);
        for (Connection* c : g_connections)
            if (c)
                Report(*c);
    }
} g_reportAtExit;

} // namespace

extern "C" {

ssize_t read(int fd, void* data, size_t size)
{
    static const auto next = Next<ReadFn>("read");
    return TcpFd(fd) ? StampedReceive(fd, data, size, 0) : next(fd, data, size);
}

ssize_t recv(int fd, void* data, size_t size, int flags)
{
    static const auto next = Next<RecvFn>("recv");
    return TcpFd(fd) ? StampedReceive(fd, data, size, flags) : next(fd, data, size, flags);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto next = Next<WriteFn>("write");
    if (!TcpFd(fd))
        return next(fd, data, size);
    OnSendStart(fd, RealtimeNs());
    const ssize_t sent = next(fd, data, size);
    OnSent(fd, sent);
    return sent;
}

ssize_t send(int fd, const void* data, size_t size, int flags)
{
    static const auto next = Next<SendFn>("send");
    if (!TcpFd(fd))
        return next(fd, data, size, flags);
    OnSendStart(fd, RealtimeNs());
    const ssize_t sent = next(fd, data, size, flags);
    OnSent(fd, sent);
    return sent;
}

ssize_t writev(int fd, const iovec* parts, int count)
{
    static const auto next = Next<WritevFn>("writev");
    if (!TcpFd(fd))
        return next(fd, parts, count);
    OnSendStart(fd, RealtimeNs());
    const ssize_t sent = next(fd, parts, count);
    OnSent(fd, sent);
    return sent;
}

ssize_t sendmsg(int fd, const msghdr* message, int flags)
{
    static const auto next = Next<SendmsgFn>("sendmsg");
    if (!TcpFd(fd))
        return next(fd, message, flags);
    OnSendStart(fd, RealtimeNs());
    const ssize_t sent = next(fd, message, flags);
    OnSent(fd, sent);
    return sent;
}

int close(int fd)
{
    static const auto next = Next<CloseFn>("close");
    if (fd >= 0 && fd < kMaxFd) {
        std::lock_guard lock(g_lock);
        if (g_connections[fd]) {
            Report(*g_connections[fd]);
            delete g_connections[fd];
            g_connections[fd] = nullptr;
        }
        g_kinds[fd] = Unknown;
    }
    return next(fd);
}

} // extern "C"
