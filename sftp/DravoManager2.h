// Request ids, pending requests and the reply handlers, the issuers of every request the system
// sends, and six blocking requests with a time-out. A reply is matched by id on the main thread,
// checked against its request's type and stored, which wakes the waiting thread. Once closed,
// new requests get status 6 at once and late replies are dropped.
#pragma once

#include "sftp/DravoManager.h"
#include "sftp/PacketIdMapper.h"
#include "sftp/SftpStatus.h"

#include <optional>

namespace SFTP {

class DravoManager2 : public DravoManager {
public:
    DravoManager2(SSH::Manager& manager, uint32_t requestedVersion) : DravoManager(manager, requestedVersion) {}
    ~DravoManager2() override;

    // Marks the session closed and fails every pending request with status 7.
    void CloseAll();
    bool IsClosed() const;

    void OnReceiveException(const std::exception* e) override;
    void HandleProtocolError(const std::string& text) override;

    void OnStatus(uint32_t id, uint32_t code, const std::string& message, const std::string& language) override;
    void OnHandle(uint32_t id, const std::string& handle) override;
    void OnData(uint32_t id, const BYTE* data, uint32_t length) override;
    void OnName(uint32_t id, std::vector<RawNameEntry>& entries) override;
    void OnAttrs(uint32_t id, const FileAttributes& attributes) override;
    void OnExtendedReply(uint32_t id, datavect<BYTE>& data) override;

    // Issuers: true when a reply record will arrive (the server's, or status 6 at once, or 7 when
    // the session is lost); false when the version cannot carry the request (nothing was sent).
    // PacketIdMapper::Err passes to the caller.
    bool IssueOpen(const widestring& path, uint32_t pflags, const FileAttributes& attrs, PendingRequest& request);
    bool IssueClose(const std::string& handle, PendingRequest& request);
    bool IssueRead(const std::string& handle, uint64_t offset, uint32_t length, PendingRequest& request);
    // data: length bytes, copied before the call returns.
    bool IssueWrite(const std::string& handle, uint64_t offset, const BYTE* data, uint32_t length,
                    PendingRequest& request);
    // While a transfer waits for a reply before its next WRITE: encrypts that request ahead under
    // the id it would be issued with now, so that issued, it leaves without waiting for its
    // encryption. Issuing it is still IssueWrite's; this only saves the time.
    void EncryptNextWrite(const std::string& handle, uint64_t offset, const BYTE* data, uint32_t length);
    bool IssueRemove(const widestring& path, PendingRequest& request);
    bool IssueRename(const widestring& oldPath, const widestring& newPath, PendingRequest& request);
    bool IssueMkdir(const widestring& path, const FileAttributes& attrs, PendingRequest& request);
    bool IssueRmdir(const widestring& path, PendingRequest& request);
    bool IssueOpendir(const widestring& path, PendingRequest& request);
    bool IssueReaddir(const std::string& handle, PendingRequest& request);
    bool IssueStat(const widestring& path, uint32_t flags, PendingRequest& request);
    bool IssueLstat(const widestring& path, uint32_t flags, PendingRequest& request);
    bool IssueFstat(const std::string& handle, uint32_t flags, PendingRequest& request);
    bool IssueSetstat(const widestring& path, const FileAttributes& attrs, PendingRequest& request);
    bool IssueFsetstat(const std::string& handle, const FileAttributes& attrs, PendingRequest& request);
    bool IssueSymlink(const widestring& linkPath, const widestring& targetPath, PendingRequest& request);
    bool IssueRealpath(const widestring& path, PendingRequest& request);

    // Blocking requests: status 0 with the output filled, the server's status, 8 when the version
    // cannot carry the request, or StatusTimeout. timeoutMs may be INFINITE.
    SftpStatus Rename(const widestring& oldPath, const widestring& newPath, DWORD timeoutMs);
    SftpStatus OpenDir(const widestring& path, std::string& handle, DWORD timeoutMs);
    SftpStatus Stat(const widestring& path, uint32_t flags, FileAttributes& attributes, DWORD timeoutMs);
    SftpStatus Lstat(const widestring& path, uint32_t flags, FileAttributes& attributes, DWORD timeoutMs);
    SftpStatus Symlink(const widestring& linkPath, const widestring& targetPath, DWORD timeoutMs);
    SftpStatus RealPath(const widestring& path, widestring& canonical, DWORD timeoutMs);

    // For tests: the id the next request tries first.
    void SetNextRequestId(uint32_t id) { idMapper.SetNextId(id); }
    // Waits for the reply; false on time-out.
    static bool WaitForReply(const PendingRequest& request, DWORD timeoutMs);
    // The one place where an issuer's answer becomes a status: 8 when issued is false (nothing was
    // sent), StatusTimeout when no reply came within timeoutMs, the reply's status, else 0. The
    // reply stays in request.
    static SftpStatus AwaitOutcome(bool issued, const PendingRequest& request, DWORD timeoutMs);

protected:
    // Registers the request under a fresh id and runs send with it, all under the request lock.
    template <class Send>
    bool Issue(uint8_t type, PendingRequest& request, Send send);

private:
    PendingRequest TakePending(uint32_t id);
    // Takes the request lock for the match only, so the reply is stored (and its waiter woken)
    // with no lock held: none when the session is closed (the reply is dropped); else the
    // request of the id, its type checked against the reply's.
    std::optional<PendingRequest> MatchReply(uint32_t id, uint8_t replyType);
    // Closes the session and throws when the reply type does not fit the request.
    void CheckReplyType(uint8_t replyType, PendingRequest& request);
    // Closes the session, fails the request with status 7 and throws the text.
    [[noreturn]] void FailSession(PendingRequest& request, const char* text);
    // Stat or Lstat by their issuer.
    template <class IssueCall>
    SftpStatus BlockForAttributes(FileAttributes& attributes, DWORD timeoutMs, IssueCall issue);

    bool closed = false; // under requestLock
    mutable CriticalSection requestLock;
    PacketIdMapper idMapper;
};

} // namespace SFTP
