// A host-name lookup (IPv4) on a worker thread of its own, so that the connecting thread never
// blocks in name resolution; the ThreadObject's stopped event tells that the results are in.
// Each lookup uses a new object. The accessors raise ThreadErr while the thread runs.
#pragma once

#include "foundation/ThreadObject.h"

#include <string>
#include <vector>

class ResolveHostName : public ThreadObject {
public:
    void Start() override { StartThreadImpl(this); }

    void SetHost(const std::string& host);
    bool Succeeded() const;
    // The IPv4 addresses found, each in network byte order, in the resolver's order.
    const std::vector<DWORD>& GetAddresses() const;
    const std::string& GetErrorDesc() const;
    // A Winsock code, or E_FAIL for a failure of another kind; 0 until set.
    DWORD GetErrorCode() const;

protected:
    void Run() override;

private:
    void CheckStopped(const char* accessor) const;
    void Failed(DWORD code, std::string description);

    std::string m_host;
    bool m_succeeded = false;
    DWORD m_errorCode = 0;
    std::string m_errorDesc;
    std::vector<DWORD> m_addresses;
};
