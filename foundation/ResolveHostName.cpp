/*
 * Looks up a host's IPv4 addresses on a worker thread and keeps the outcome for the thread that
 * asked. SetHost comes before Start; Run then fills either the address list or, through Failed,
 * the error code and text. Those fields have no lock: CheckStopped guards them by refusing access
 * while the thread runs.
 */
#include "foundation/ResolveHostName.h"

#include "foundation/Exceptions.h"

#include <winsock2.h>

#include <cstring>

void ResolveHostName::CheckStopped(const char* accessor) const
{
    if (IsRunning())
        throw ThreadErr(std::string("ResolveHostName::") + accessor + "(): thread is running");
}

void ResolveHostName::SetHost(const std::string& host)
{
    CheckStopped("SetHost");
    m_host = host;
}

bool ResolveHostName::Succeeded() const
{
    CheckStopped("Succeeded");
    return m_succeeded;
}

const std::vector<DWORD>& ResolveHostName::GetAddresses() const
{
    CheckStopped("GetAddresses");
    return m_addresses;
}

const std::string& ResolveHostName::GetErrorDesc() const
{
    CheckStopped("GetErrorDesc");
    return m_errorDesc;
}

DWORD ResolveHostName::GetErrorCode() const
{
    CheckStopped("GetErrorCode");
    return m_errorCode;
}

void ResolveHostName::Failed(DWORD code, std::string description)
{
    m_succeeded = false;
    m_errorCode = code;
    m_errorDesc = std::move(description);
}

void ResolveHostName::Run()
{
    try {
        hostent* host = gethostbyname(m_host.c_str());
        if (!host) {
            // Read at once, before another call can replace the thread's last error.
            DWORD code = static_cast<DWORD>(WSAGetLastError());
            Failed(code, "gethostbyname() failed: " + std::string(TException::NarrowMessage(SystemError(code)).Text()));
            return;
        }
        if (host->h_length != 4) {
            Failed(static_cast<DWORD>(E_FAIL), "gethostbyname() returned invalid address length");
            return;
        }
        // Failed resets this if storing an address throws.
        m_succeeded = true;
        for (char** entry = host->h_addr_list; *entry; ++entry) {
            DWORD address;
            // Winsock owns the hostent and may reuse it on the next call, so the addresses are
            // copied out; four bytes match the length checked above.
            std::memcpy(&address, *entry, 4);
            m_addresses.push_back(address);
        }
    } catch (const std::exception& e) {
        Failed(static_cast<DWORD>(E_FAIL), std::string("Terminated by std::exception: ") + e.what());
    } catch (...) {
        Failed(static_cast<DWORD>(E_FAIL), "Terminated by unrecognized exception");
    }
}
