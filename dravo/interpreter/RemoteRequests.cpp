/*
 * Turns the session's issue-and-wait requests into blocking calls that return the final status.
 * Each function keeps its own pending request on the stack for the length of the call and waits
 * without a time limit, so the calling thread is held until there is an outcome.
 */
#include "dravo/interpreter/RemoteRequests.h"

namespace RemoteRequests {

using SFTP::DravoManager2;
using SFTP::PendingRequest;
using SFTP::SftpStatus;

SftpStatus MakeDir(DravoManager2& session, const widestring& path)
{
    PendingRequest request;
    // The request is issued while the arguments are evaluated, before the wait begins. The
    // attributes are default-constructed, so callers cannot choose any for the new directory.
    return DravoManager2::AwaitOutcome(session.IssueMkdir(path, SFTP::FileAttributes(), request), request, INFINITE);
}

SftpStatus RemoveDir(DravoManager2& session, const widestring& path)
{
    PendingRequest request;
    return DravoManager2::AwaitOutcome(session.IssueRmdir(path, request), request, INFINITE);
}

SftpStatus Remove(DravoManager2& session, const widestring& path)
{
    PendingRequest request;
    return DravoManager2::AwaitOutcome(session.IssueRemove(path, request), request, INFINITE);
}

SftpStatus SetStat(DravoManager2& session, const widestring& path, const SFTP::FileAttributes& attributes)
{
    PendingRequest request;
    return DravoManager2::AwaitOutcome(session.IssueSetstat(path, attributes, request), request, INFINITE);
}

SftpStatus Close(DravoManager2& session, const std::string& handle)
{
    PendingRequest request;
    return DravoManager2::AwaitOutcome(session.IssueClose(handle, request), request, INFINITE);
}

} // namespace RemoteRequests
