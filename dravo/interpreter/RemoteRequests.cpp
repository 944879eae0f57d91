#include "dravo/interpreter/RemoteRequests.h"

#include "sftp/SftpConstants.h"

namespace RemoteRequests {
namespace {

template <class IssueCall>
SFTP::SftpStatus Await(IssueCall issue)
{
    SFTP::PendingRequest request;
    if (!issue(request))
        return SFTP::SftpStatus(SFTP::FX_OP_UNSUPPORTED, widestring(), ascstring());
    SFTP::DravoManager2::WaitForReply(request, INFINITE);
    if (const SFTP::StatusReply* status = request.Status())
        return status->status;
    return SFTP::SftpStatus();
}

} // namespace

SFTP::SftpStatus MakeDir(SFTP::DravoManager2& session, const widestring& path)
{
    return Await(
        [&](SFTP::PendingRequest& request) { return session.IssueMkdir(path, SFTP::FileAttributes(), request); });
}

SFTP::SftpStatus RemoveDir(SFTP::DravoManager2& session, const widestring& path)
{
    return Await([&](SFTP::PendingRequest& request) { return session.IssueRmdir(path, request); });
}

SFTP::SftpStatus Remove(SFTP::DravoManager2& session, const widestring& path)
{
    return Await([&](SFTP::PendingRequest& request) { return session.IssueRemove(path, request); });
}

SFTP::SftpStatus SetStat(SFTP::DravoManager2& session, const widestring& path, const SFTP::FileAttributes& attributes)
{
    return Await([&](SFTP::PendingRequest& request) { return session.IssueSetstat(path, attributes, request); });
}

SFTP::SftpStatus Close(SFTP::DravoManager2& session, const std::string& handle)
{
    return Await([&](SFTP::PendingRequest& request) { return session.IssueClose(handle, request); });
}

} // namespace RemoteRequests
