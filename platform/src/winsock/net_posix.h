// The POSIX socket calls behind the Winsock functions, in plain types, so that the Winsock
// translation units never see the system's socket headers (their names clash with Winsock's).
// Each call returns -1 and leaves errno set on failure, as the system call does. Addresses and
// ports are in network byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::posix {

int StreamSocket();
int Close(int fd);
int BindIp4(int fd, std::uint32_t address, std::uint16_t port);
int Listen(int fd, int backlog);
int Accept(int fd, std::uint32_t& address, std::uint16_t& port);
int ConnectIp4(int fd, std::uint32_t address, std::uint16_t port);
// Never raises SIGPIPE. With dontWait the call fails with EAGAIN in place of waiting, whatever the
// descriptor's blocking mode.
long Send(int fd, const void* data, std::size_t size, bool dontWait = false);
long Receive(int fd, void* data, std::size_t size, bool peek, bool dontWait = false);
// Peeks at one byte without waiting: 1 data, 0 end of stream, -1 (EAGAIN: nothing yet).
long PeekNow(int fd);
int Shutdown(int fd, int how); // 0 receiving, 1 sending, 2 both
int SetNonBlocking(int fd, bool on);
// The socket's pending error (SO_ERROR), cleared by reading it.
int TakePendingError(int fd, int& error);
int LocalIp4(int fd, std::uint32_t& address, std::uint16_t& port);
int PeerIp4(int fd, std::uint32_t& address, std::uint16_t& port);
int BytesReadable(int fd, int& count);

// The integer options that setsockopt and getsockopt pass on.
enum class Option { ReuseAddress, KeepAlive, SendBuffer, ReceiveBuffer, NoDelay };
int SetOption(int fd, Option option, int value);
int GetOption(int fd, Option option, int& value);

enum class LookupResult { Found, NoSuchName, TryAgain, Failed, NoAddress, OutOfMemory };
// The IPv4 addresses of a host name or dotted address, in the resolver's order, without repeats.
LookupResult LookupIp4(const char* name, std::vector<std::uint32_t>& addresses, std::string& canonicalName);

// inet_aton: false when the text is no IPv4 address in any of the dotted forms.
bool ParseIp4(const char* text, std::uint32_t& address);

} // namespace platform::posix
