// The issuers of DravoManager2 and its blocking requests.
#include "sftp/DravoManager2.h"

#include "foundation/KvLibWait.h"
#include "sftp/SftpConstants.h"
#include "ssh2/sshlib/Manager.h"

namespace SFTP {

namespace {

// Makes a status on the client's side, with empty texts, for outcomes that no server reply
// describes.
SftpStatus Status(uint32_t code)
{
    return SftpStatus(code, widestring(), ascstring());
}

} // namespace

// The common path of the Issue functions. True means that the request has or can get a reply: once
// the session is closed, it is given an FX_NO_CONNECTION status at once, so a waiting caller finds
// it like an answer from the server. False means that nothing was sent and no reply will come.
template <class Send>
bool DravoManager2::Issue(uint8_t type, PendingRequest& request, Send send)
{
    request.SetRequestType(type);
    // Held from the closed test through the send, so that ids go out in the order they are given
    // and EncryptNextWrite, which takes the same lock, never looks at the mapper halfway through
    // an issue.
    CriticalSection::Guard guard(requestLock);
    if (closed) {
        request.SetReply(std::make_unique<StatusReply>(Status(FX_NO_CONNECTION)));
        return true;
    }
    // Registered before the send, because the reply may arrive on another thread as soon as the
    // packet is out.
    const uint32_t id = idMapper.GetId(request);
    if (!send(id)) {
        // Called for its effect on the mapper, with the result dropped: no reply will come for
        // this id, so its registration must not outlast the failed send.
        idMapper.GetEvent(id);
        return false;
    }
    return true;
}

bool DravoManager2::IssueOpen(const widestring& path, uint32_t pflags, const FileAttributes& attrs,
                              PendingRequest& request)
{
    // The lambdas here capture by reference, which holds because Issue calls send before it
    // returns and keeps no copy. The path is converted inside, so a closed session skips the
    // conversion.
    return Issue(FXP_OPEN, request, [&](uint32_t id) { return SendOpen(id, ToRemoteString(path), pflags, attrs); });
}

bool DravoManager2::IssueClose(const std::string& handle, PendingRequest& request)
{
    // Handles are the server's own byte strings and are passed on unchanged, whereas paths go
    // through ToRemoteString.
    return Issue(FXP_CLOSE, request, [&](uint32_t id) { return SendClose(id, handle); });
}

bool DravoManager2::IssueRead(const std::string& handle, uint64_t offset, uint32_t length, PendingRequest& request)
{
    return Issue(FXP_READ, request, [&](uint32_t id) { return SendRead(id, handle, offset, length); });
}

bool DravoManager2::IssueWrite(const std::string& handle, uint64_t offset, const BYTE* data, uint32_t length,
                               PendingRequest& request)
{
    return Issue(FXP_WRITE, request, [&](uint32_t id) { return SendWrite(id, handle, offset, data, length); });
}

// Prepares a write before it is issued. The id is only looked up, not tied to a request, so the
// prepared packet fits just when the following IssueWrite draws that id with the same handle,
// offset and data; another request issued in between takes the id first.
void DravoManager2::EncryptNextWrite(const std::string& handle, uint64_t offset, const BYTE* data, uint32_t length)
{
    if (!ManagerOf().EncryptsAhead())
        return;
    uint32_t id = 0;
    {
        // The lock covers only the closed test and the id. Encryption runs after its release, so
        // other issuers are not held up by it.
        CriticalSection::Guard guard(requestLock);
        if (closed)
            return;
        id = idMapper.NextId();
    }
    EncryptWriteAhead(id, handle, offset, data, length);
}

bool DravoManager2::IssueRemove(const widestring& path, PendingRequest& request)
{
    return Issue(FXP_REMOVE, request, [&](uint32_t id) { return SendRemove(id, ToRemoteString(path)); });
}

bool DravoManager2::IssueRename(const widestring& oldPath, const widestring& newPath, PendingRequest& request)
{
    return Issue(FXP_RENAME, request,
                 [&](uint32_t id) { return SendRename(id, ToRemoteString(oldPath), ToRemoteString(newPath)); });
}

bool DravoManager2::IssueMkdir(const widestring& path, const FileAttributes& attrs, PendingRequest& request)
{
    return Issue(FXP_MKDIR, request, [&](uint32_t id) { return SendMkdir(id, ToRemoteString(path), attrs); });
}

bool DravoManager2::IssueRmdir(const widestring& path, PendingRequest& request)
{
    return Issue(FXP_RMDIR, request, [&](uint32_t id) { return SendRmdir(id, ToRemoteString(path)); });
}

bool DravoManager2::IssueOpendir(const widestring& path, PendingRequest& request)
{
    return Issue(FXP_OPENDIR, request, [&](uint32_t id) { return SendOpendir(id, ToRemoteString(path)); });
}

bool DravoManager2::IssueReaddir(const std::string& handle, PendingRequest& request)
{
    return Issue(FXP_READDIR, request, [&](uint32_t id) { return SendReaddir(id, handle); });
}

bool DravoManager2::IssueStat(const widestring& path, uint32_t flags, PendingRequest& request)
{
    return Issue(FXP_STAT, request, [&](uint32_t id) { return SendStat(id, ToRemoteString(path), flags); });
}

// Differs from IssueStat in that the server describes a symbolic link itself and not its target.
bool DravoManager2::IssueLstat(const widestring& path, uint32_t flags, PendingRequest& request)
{
    return Issue(FXP_LSTAT, request, [&](uint32_t id) { return SendLstat(id, ToRemoteString(path), flags); });
}

bool DravoManager2::IssueFstat(const std::string& handle, uint32_t flags, PendingRequest& request)
{
    return Issue(FXP_FSTAT, request, [&](uint32_t id) { return SendFstat(id, handle, flags); });
}

bool DravoManager2::IssueSetstat(const widestring& path, const FileAttributes& attrs, PendingRequest& request)
{
    return Issue(FXP_SETSTAT, request, [&](uint32_t id) { return SendSetstat(id, ToRemoteString(path), attrs); });
}

bool DravoManager2::IssueFsetstat(const std::string& handle, const FileAttributes& attrs, PendingRequest& request)
{
    return Issue(FXP_FSETSTAT, request, [&](uint32_t id) { return SendFsetstat(id, handle, attrs); });
}

bool DravoManager2::IssueSymlink(const widestring& linkPath, const widestring& targetPath, PendingRequest& request)
{
    return Issue(FXP_SYMLINK, request,
                 [&](uint32_t id) { return SendSymlink(id, ToRemoteString(linkPath), ToRemoteString(targetPath)); });
}

bool DravoManager2::IssueRealpath(const widestring& path, PendingRequest& request)
{
    return Issue(FXP_REALPATH, request, [&](uint32_t id) { return SendRealpath(id, ToRemoteString(path)); });
}

bool DravoManager2::WaitForReply(const PendingRequest& request, DWORD timeoutMs)
{
    KvLib::Wait wait;
    DWORD result = 0;
    wait.WaitForSingle(request.ReplyEvent(), timeoutMs, result);
    // Zero is the Windows wait result for a signalled object; a timeout gives another value and so
    // false.
    return result == 0;
}

// Folds the ways a request can end into one status. A reply that is not a status, such as a handle
// or attributes, counts as FX_OK, so callers that need its content still test for the kind they
// expect.
SftpStatus DravoManager2::AwaitOutcome(bool issued, const PendingRequest& request, DWORD timeoutMs)
{
    if (!issued)
        return Status(FX_OP_UNSUPPORTED);
    if (!WaitForReply(request, timeoutMs))
        return Status(StatusTimeout);
    if (const SftpStatus* status = request.ReplyStatus())
        return *status;
    return Status(FX_OK);
}

SftpStatus DravoManager2::Rename(const widestring& oldPath, const widestring& newPath, DWORD timeoutMs)
{
    PendingRequest request;
    // The request is passed by reference, so it does not matter in which order the arguments are
    // evaluated; the issue call is complete before the wait begins.
    return AwaitOutcome(IssueRename(oldPath, newPath, request), request, timeoutMs);
}

SftpStatus DravoManager2::OpenDir(const widestring& path, std::string& handle, DWORD timeoutMs)
{
    PendingRequest request;
    SftpStatus status = AwaitOutcome(IssueOpendir(path, request), request, timeoutMs);
    if (status.code == StatusTimeout && !request.Abandon()) {
        PendingRequest close;
        IssueClose(request.Handle()->handle, close);
    }
    // The caller's handle is written only here; after a timeout or an error status it keeps its
    // earlier value.
    if (status.code == FX_OK && request.Handle())
        handle = request.Handle()->handle;
    return status;
}

// Stat and Lstat differ only in the issue call they pass in. The attributes are replaced as a
// whole on success and left alone otherwise.
template <class IssueCall>
SftpStatus DravoManager2::BlockForAttributes(FileAttributes& attributes, DWORD timeoutMs, IssueCall issue)
{
    PendingRequest request;
    SftpStatus status = AwaitOutcome(issue(request), request, timeoutMs);
    if (status.code == FX_OK && request.Attrs())
        attributes = request.Attrs()->attributes;
    return status;
}

SftpStatus DravoManager2::Stat(const widestring& path, uint32_t flags, FileAttributes& attributes, DWORD timeoutMs)
{
    return BlockForAttributes(attributes, timeoutMs,
                              [&](PendingRequest& request) { return IssueStat(path, flags, request); });
}

SftpStatus DravoManager2::Lstat(const widestring& path, uint32_t flags, FileAttributes& attributes, DWORD timeoutMs)
{
    return BlockForAttributes(attributes, timeoutMs,
                              [&](PendingRequest& request) { return IssueLstat(path, flags, request); });
}

SftpStatus DravoManager2::Symlink(const widestring& linkPath, const widestring& targetPath, DWORD timeoutMs)
{
    PendingRequest request;
    return AwaitOutcome(IssueSymlink(linkPath, targetPath, request), request, timeoutMs);
}

SftpStatus DravoManager2::RealPath(const widestring& path, widestring& canonical, DWORD timeoutMs)
{
    PendingRequest request;
    SftpStatus status = AwaitOutcome(IssueRealpath(path, request), request, timeoutMs);
    // A realpath request is answered with a name reply, whose filename is the canonical path; on
    // an error or timeout the output is not touched.
    if (status.code == FX_OK && request.Name())
        canonical = request.Name()->entries.front().filename;
    return status;
}

} // namespace SFTP
