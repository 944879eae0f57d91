/*
 * Turns a parsed server reply into the stored result of the request with the same id, and ends the
 * session when the two do not fit. A handler calls MatchReply first, builds its record and hands
 * it over with SetReply, which wakes the waiting thread. The closed flag is read and set under
 * requestLock. One thread must be able to enter that lock twice: MatchReply still holds it when a
 * mismatch leads through FailSession to CloseAll.
 */
#include "sftp/DravoManager2.h"

#include "sftp/SftpConstants.h"
#include "ssh2/sshlib/SshErrors.h"

namespace SFTP {

namespace {

std::unique_ptr<Reply> StatusRecord(uint32_t code)
{
    return std::make_unique<StatusReply>(SftpStatus(code, widestring(), ascstring()));
}

bool ReplyFits(uint8_t reply, uint8_t request)
{
    // STATUS may answer any request, the other types just those listed: DATA for a STAT gives
    // false, and CheckReplyType then ends the session. An EXTENDED_REPLY reaches the default, so
    // it passes for EXTENDED alone.
    switch (reply) {
    case FXP_STATUS:
        return true;
    case FXP_HANDLE:
        return request == FXP_OPEN || request == FXP_OPENDIR;
    case FXP_DATA:
        return request == FXP_READ;
    case FXP_NAME:
        return request == FXP_READDIR || request == FXP_REALPATH || request == FXP_READLINK;
    case FXP_ATTRS:
        return request == FXP_STAT || request == FXP_LSTAT || request == FXP_FSTAT;
    default:
        return request == FXP_EXTENDED;
    }
}

} // namespace

DravoManager2::~DravoManager2()
{
    // Done here, while the lock and the mapper still exist, so that waiting threads are woken
    // before the members go.
    CloseAll();
}

void DravoManager2::CloseAll()
{
    CriticalSection::Guard guard(requestLock);
    // Set before the waiters wake, so that one which issues again at once finds the session
    // closed.
    closed = true;
    idMapper.FailAll();
}

bool DravoManager2::IsClosed() const
{
    CriticalSection::Guard guard(requestLock);
    return closed;
}

void DravoManager2::OnReceiveException(const std::exception* e)
{
    // Must come first: the throw below leaves the function, and threads would go on waiting for
    // replies.
    CloseAll();
    // An event that ended the session on purpose keeps its own description.
    if (const auto* cause = dynamic_cast<const SSH::CauseToDisconnect*>(e))
        throw *cause;
    DravoManager::OnReceiveException(e);
}

void DravoManager2::HandleProtocolError(const std::string& text)
{
    CloseAll();
    DravoManager::HandleProtocolError(text);
}

PendingRequest DravoManager2::TakePending(uint32_t id)
{
    try {
        return idMapper.GetEvent(id);
    } catch (const PacketIdMapper::Err&) {
        throw ProtocolError("Invalid packet id.");
    }
}

void DravoManager2::FailSession(PendingRequest& request, const char* text)
{
    CloseAll();
    // The matched request is answered directly instead of relying on FailAll, and after the
    // session is closed, so its waiter wakes to the final state.
    request.SetReply(StatusRecord(FX_CONNECTION_LOST));
    throw ProtocolError(text);
}

void DravoManager2::CheckReplyType(uint8_t replyType, PendingRequest& request)
{
    if (!ReplyFits(replyType, request.RequestType()))
        FailSession(request, "Unexpected packet type.");
}

std::optional<PendingRequest> DravoManager2::MatchReply(uint32_t id, uint8_t replyType)
{
    CriticalSection::Guard guard(requestLock);
    // Tested before the id lookup, because the id of a late reply may be gone and would then count
    // as a protocol error.
    if (closed)
        return std::nullopt;
    std::optional<PendingRequest> request(TakePending(id));
    CheckReplyType(replyType, *request);
    return request;
}

void DravoManager2::OnStatus(uint32_t id, uint32_t code, const std::string& message, const std::string& language)
{
    std::optional<PendingRequest> request = MatchReply(id, FXP_STATUS);
    if (!request)
        return;
    request->SetReply(std::make_unique<StatusReply>(
        SftpStatus(code, FromRemoteString(message), ascstring(language.c_str(), static_cast<DWORD>(language.size())))));
}

void DravoManager2::OnHandle(uint32_t id, const std::string& handle)
{
    // Taken before the request's own lock because IssueClose needs it too, which keeps one lock
    // order. The request's lock keeps the abandoned state steady from the test until the reply is
    // stored; otherwise a caller giving up in between could leave the handle open on the server.
    CriticalSection::Guard guard(requestLock);
    std::optional<PendingRequest> request = MatchReply(id, FXP_HANDLE);
    if (!request)
        return;
    CriticalSection::Guard requestGuard(request->Lock());
    if (request->IsAbandoned()) {
        try {
            PendingRequest close;
            IssueClose(handle, close);
        } catch (...) {
        }
    }
    request->SetReply(std::make_unique<HandleReply>(handle));
}

void DravoManager2::OnData(uint32_t id, const BYTE* data, uint32_t length)
{
    std::optional<PendingRequest> request = MatchReply(id, FXP_DATA);
    if (!request)
        return;
    auto reply = std::make_unique<DataReply>();
    if (reply->data.reserve(length) != 0 || reply->data.assign(data, length) != 0)
        throw std::bad_alloc();
    request->SetReply(std::move(reply));
}

void DravoManager2::OnName(uint32_t id, std::vector<RawNameEntry>& entries)
{
    std::optional<PendingRequest> request = MatchReply(id, FXP_NAME);
    if (!request)
        return;
    if (entries.empty())
        FailSession(*request, "Empty SSH_FXP_NAME packet.");
    const uint8_t type = request->RequestType();
    // A directory listing may bring many names, but a path query has exactly one answer: 40
    // entries pass for READDIR, while 2 for REALPATH end the session.
    if ((type == FXP_REALPATH || type == FXP_READLINK) && entries.size() != 1)
        FailSession(*request, "Unexpected SSH_FXP_NAME packet data.");
    auto reply = std::make_unique<NameReply>();
    reply->entries.reserve(entries.size());
    // The attributes are moved out, so the caller's entries are not to be read afterwards.
    for (RawNameEntry& raw : entries)
        reply->entries.push_back({FromRemoteString(raw.filename), FromRemoteString(raw.longname), std::move(raw.attrs)});
    request->SetReply(std::move(reply));
}

void DravoManager2::OnAttrs(uint32_t id, const FileAttributes& attributes)
{
    std::optional<PendingRequest> request = MatchReply(id, FXP_ATTRS);
    if (!request)
        return;
    request->SetReply(std::make_unique<AttrsReply>(attributes));
}

void DravoManager2::OnExtendedReply(uint32_t id, datavect<BYTE>& data)
{
    std::optional<PendingRequest> request = MatchReply(id, FXP_EXTENDED_REPLY);
    if (!request)
        return;
    auto reply = std::make_unique<ExtendedReply>();
    reply->data = data;
    request->SetReply(std::move(reply));
}

} // namespace SFTP
