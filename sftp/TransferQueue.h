// A transfer queue: a worker thread with a first-in, first-out list of queued transfers, run one
// at a time through the session's transfer engine. The queue object is its own lock: every
// operation holds it, and users may hold it around several operations (it is re-entrant). The
// lock is left while a transfer runs, so transfers can be listed, added and cancelled meanwhile.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/KvLibEvent.h"
#include "foundation/ThreadObject.h"
#include "sftp/TransferInterface.h"
#include "sftp/TransferRequests.h"
#include "foundation/ThreadRef.h"

#include <deque>
#include <vector>

namespace SFTP {
class DravoManager3;
}

// A transfer as a queue holds it; copies share the request's abort event.
class QueuedTransfer : public TransferSettings {
public:
    SFTP::TransferInterface* m_reporter = nullptr; // not owned
    uint32_t m_id = 0;                             // 1 for the first transfer of the queue, then rising
};

// What a queue reports about one of its transfers.
struct QueueEntryInfo {
    uint32_t m_id = 0;
    widestring m_localPath;
    widestring m_remotePath;
    bool m_running = false;
};

class TransferQueue : public CriticalSection, public ThreadObject {
public:
    // The worker ends when the shutdown event is signalled (it wins over waiting work).
    explicit TransferQueue(const KvLib::Event& shutdownEvent);
    ~TransferQueue() override;

    void Start() override { StartThreadImpl(this); }
    // The engine that runs the transfers; not owned, set before Start.
    void SetSession(SFTP::DravoManager3* session) { m_session = session; }
    // Signalled when a transfer ended by an exception of its own, so a waiting foreground
    // command wakes up.
    void SetForegroundDoneEvent(const KvLib::Event& event);

    // Queues a copy of the request (sharing its abort event) and returns its identifier.
    uint32_t Add(const TransferSettings& request, SFTP::TransferInterface* reporter);
    // Aborts the running transfer of that identifier, or removes the waiting one; false for none.
    bool Cancel(uint32_t id);
    // Removes every waiting transfer and aborts the running one; returns how many were hit.
    uint32_t CancelAll();
    // The running transfer first, then the waiting ones in order.
    std::vector<QueueEntryInfo> GetSnapshot();
    // The transfer of that identifier; empty paths when there is none.
    QueueEntryInfo GetEntry(uint32_t id);
    // Waiting transfers, plus 1 while one runs; 0 means idle.
    uint32_t GetPendingCount();
    bool IsIdle() { return GetPendingCount() == 0; }

protected:
    void Run() override;
    // Runs one transfer through the session's engine.
    virtual void RunTransfer(QueuedTransfer& transfer, SFTP::TransferInterface* reporter);

private:
    static QueueEntryInfo Entry(const QueuedTransfer& transfer, bool running);

    bool m_busy = false;
    QueuedTransfer m_current;
    std::deque<QueuedTransfer> m_queue;
    SFTP::DravoManager3* m_session = nullptr;
    KvLib::Event m_workEvent{false, true};
    uint32_t m_lastId = 0;
    KvLib::Event m_shutdownEvent;
    KvLib::Event m_foregroundDone{false, true}; // replaced by the interpreter's event
    bool m_hasForegroundDone = false;
};

class DownloadTransferQueue : public TransferQueue {
public:
    using TransferQueue::TransferQueue;
    static void Create(ThreadRef<DownloadTransferQueue>& slot, const KvLib::Event& shutdownEvent);
};

class UploadTransferQueue : public TransferQueue {
public:
    using TransferQueue::TransferQueue;
    static void Create(ThreadRef<UploadTransferQueue>& slot, const KvLib::Event& shutdownEvent);
};
