// WSAStartup, WSACleanup and the Winsock last error.
#include "winsock/socket_table.h"

#include <cstring>

int WSAAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    // The major version is the low byte, so version 1.1 is 0x0101 and 2.0 is 0x0002.
    const BYTE major = LOBYTE(wVersionRequested);
    const BYTE minor = HIBYTE(wVersionRequested);
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    if (!lpWSAData)
        return WSAEFAULT;
    std::memset(lpWSAData, 0, sizeof *lpWSAData);
    // Requests above 2.2 are answered with 2.2, so 3.0 gives 2.2, while 1.1 and 2.0 come back as
    // asked.
    lpWSAData->wVersion = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : wVersionRequested;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
    std::strcpy(lpWSAData->szSystemStatus, "Running");
    // Counted only on success, so a refused startup must not be matched by a WSACleanup.
    platform::AdjustStartCount(+1);
    return 0;
}

int WSAAPI WSACleanup()
{
    if (!platform::SocketsStarted()) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    platform::AdjustStartCount(-1);
    return 0;
}

int WSAAPI WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSAAPI WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }
