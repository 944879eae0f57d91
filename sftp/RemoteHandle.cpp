#include "sftp/RemoteHandle.h"

namespace SFTP {

void RemoteHandle::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_request.Abandon())
        return; // no handle yet: the reply handler closes one that arrives later
    try {
        PendingRequest close;
        m_manager.IssueClose(m_request.Handle()->handle, close);
    } catch (...) {
    }
}

} // namespace SFTP
