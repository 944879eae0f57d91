// The owner of a remote handle being opened (OPEN or OPENDIR): once released (or destroyed) it
// abandons the request and closes the handle when it has arrived; the CLOSE is not awaited.
#pragma once

#include "sftp/DravoManager2.h"

#include <string>

namespace SFTP {

class RemoteHandle {
public:
    explicit RemoteHandle(DravoManager2& manager) : m_manager(manager) {}
    ~RemoteHandle() { Release(); }
    RemoteHandle(const RemoteHandle&) = delete;
    RemoteHandle& operator=(const RemoteHandle&) = delete;

    PendingRequest& Request() { return m_request; }
    // The handle bytes; only after a HANDLE reply.
    const std::string& Handle() const { return m_request.Handle()->handle; }
    void Release();
    // Releases the handle and starts over with a new request.
    void Reset()
    {
        Release();
        m_request = PendingRequest();
        m_held = true;
    }

private:
    DravoManager2& m_manager;
    PendingRequest m_request;
    bool m_held = true;
};

} // namespace SFTP
