// Pieces of the download and the upload: failure records, the owner of a remote handle, the
// transfer's running state, and the local and remote parent paths.
#pragma once

#include "sftp/DravoManager3.h"
#include "sftp/TransferWindow.h"

#include "foundation/KvLibFile.h"

#include <cryptopp/hrtimer.h>

#include <string>

namespace SFTP {

using Failure = TransferInterface::FailureInfo;

// The status code's text, with a blank and the server's message when withMessage and there is one.
widestring StatusFailureText(const SftpStatus& status, bool withMessage);
// Failure records, thrown by the transfer steps and caught at the entry point. withMessage adds
// a blank and the server's message when there is one.
Failure StatusFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const SftpStatus& status,
                      bool withMessage);
Failure WindowsFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, DWORD error);
Failure PlainFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const widestring& text);
// Connection-fatal: status 6 or 7.
bool IsConnectionFatal(const Failure& failure);
// The status of a reply that is a STATUS record, else null.
const SftpStatus* ReplyStatus(const PendingRequest& request);

// The pending OPEN of a remote file: once released (or destroyed) it abandons the request and
// closes the handle when it has arrived; the CLOSE is not awaited.
class RemoteHandle {
public:
    explicit RemoteHandle(DravoManager3& manager) : m_manager(manager) {}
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
    DravoManager3& m_manager;
    PendingRequest m_request;
    bool m_held = true;
};

// The parent of a path ("" when it has no separator). Local paths separate at '\' and '/'.
widestring RemoteParent(const widestring& path);
widestring LocalParent(const widestring& path);
// The local path with '/' as its only separator.
widestring LocalForm(const widestring& path);

// A millisecond stopwatch.
class Stopwatch {
public:
    Stopwatch() : m_timer(CryptoPP::TimerBase::MILLISECONDS) { m_timer.StartTimer(); }
    void Restart() { m_timer.StartTimer(); }
    uint32_t ElapsedMs() { return static_cast<uint32_t>(m_timer.ElapsedTime()); }

private:
    CryptoPP::Timer m_timer;
};

// Waits for the oldest request of the window, times the wait and feeds the block size.
void AwaitOldest(const TransferRequestBase& request, TransferWindow& window, BlockSizer& sizer);

// Reports through the sink; a false answer aborts.
inline void Require(bool answer)
{
    if (!answer)
        throw DravoManager3::Abort();
}

} // namespace SFTP
