/*
 * Feeds queued transfers to one worker thread while other threads list or cancel them. Add appends
 * a copy and sets the work event; Run takes the front entry into m_current, sets m_busy and runs
 * it with the lock released. The list, m_busy and m_current change together under the lock, so a
 * transfer shows up as either waiting or running. An entry in m_current counts only while m_busy
 * is set.
 */
#include "sftp/TransferQueue.h"

#include "foundation/KvLibWait.h"
#include "sftp/DravoManager3.h"

TransferQueue::TransferQueue(const KvLib::Event& shutdownEvent) : m_shutdownEvent(shutdownEvent) {}

TransferQueue::~TransferQueue() = default;

void TransferQueue::SetForegroundDoneEvent(const KvLib::Event& event)
{
    CriticalSection::Guard guard(*this);
    m_foregroundDone = event;
    m_hasForegroundDone = true;
}

uint32_t TransferQueue::Add(const TransferSettings& request, SFTP::TransferInterface* reporter)
{
    CriticalSection::Guard guard(*this);
    QueuedTransfer transfer;
    static_cast<TransferSettings&>(transfer) = request;
    transfer.m_reporter = reporter;
    transfer.m_id = ++m_lastId;
    m_queue.push_back(transfer);
    // Set under the lock that covers the push, so the worker cannot clear the event in between and
    // then sleep on a filled list.
    m_workEvent.Set(true);
    return transfer.m_id;
}

bool TransferQueue::Cancel(uint32_t id)
{
    CriticalSection::Guard guard(*this);
    if (m_busy && m_current.m_id == id) {
        // This only signals: m_busy stays set until the engine returns to Run, so true does not
        // mean the transfer has stopped yet.
        m_current.m_abortEvent.Set(true);
        return true;
    }
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (it->m_id == id) {
            m_queue.erase(it);
            return true;
        }
    return false;
}

uint32_t TransferQueue::CancelAll()
{
    CriticalSection::Guard guard(*this);
    uint32_t count = static_cast<uint32_t>(m_queue.size());
    m_queue.clear();
    if (m_busy) {
        m_current.m_abortEvent.Set(true);
        // Three waiting transfers and a running one give 4.
        ++count;
    }
    return count;
}

QueueEntryInfo TransferQueue::Entry(const QueuedTransfer& transfer, bool running)
{
    return {transfer.m_id, transfer.m_localPath, transfer.m_remotePath, running};
}

std::vector<QueueEntryInfo> TransferQueue::GetSnapshot()
{
    CriticalSection::Guard guard(*this);
    std::vector<QueueEntryInfo> entries;
    if (m_busy)
        entries.push_back(Entry(m_current, true));
    for (const QueuedTransfer& transfer : m_queue)
        entries.push_back(Entry(transfer, false));
    return entries;
}

QueueEntryInfo TransferQueue::GetEntry(uint32_t id)
{
    CriticalSection::Guard guard(*this);
    if (m_busy && m_current.m_id == id)
        return Entry(m_current, true);
    for (const QueuedTransfer& transfer : m_queue)
        if (transfer.m_id == id)
            return Entry(transfer, false);
    // Its m_id is 0, which tells a miss from a match, as Add numbers from 1.
    return QueueEntryInfo();
}

uint32_t TransferQueue::GetPendingCount()
{
    CriticalSection::Guard guard(*this);
    return static_cast<uint32_t>(m_queue.size()) + (m_busy ? 1 : 0);
}

void TransferQueue::RunTransfer(QueuedTransfer& transfer, SFTP::TransferInterface* reporter)
{
    m_session->Transfer(transfer, *reporter);
}

void TransferQueue::Run()
{
    for (;;) {
        KvLib::RecordingWait wait;
        DWORD index = 0;
        wait.Wait(m_shutdownEvent.Get(), m_workEvent.Get(), false, index);
        if (wait.Failed() || index == 0)
            return; // a wait that cannot be made ends the worker as shutdown does
        Enter();
        if (!m_queue.empty()) {
            m_current = m_queue.front();
            m_queue.pop_front();
            // Set before the lock is left, so Cancel never misses a transfer on its way from the
            // list to the engine.
            m_busy = true;
            Leave();
            bool escaped = false;
            try {
                RunTransfer(m_current, m_current.m_reporter);
            } catch (...) {
                escaped = true; // the engine reports its own failures; this is the last guard
            }
            Enter();
            m_busy = false;
            // Enter has no guard here, so a throwing Set would skip Leave and keep the lock held;
            // hence the nothrow form.
            if (escaped && m_hasForegroundDone)
                m_foregroundDone.Set(true, std::nothrow);
        } else {
            // The event stays set after a transfer, so the loop returns at once for the next; only
            // a pass that finds the list empty clears it.
            m_workEvent.Set(false, std::nothrow);
        }
        Leave();
    }
}

void DownloadTransferQueue::Create(ThreadRef<DownloadTransferQueue>& slot, const KvLib::Event& shutdownEvent)
{
    slot = ThreadRef<DownloadTransferQueue>(new DownloadTransferQueue(shutdownEvent));
}

void UploadTransferQueue::Create(ThreadRef<UploadTransferQueue>& slot, const KvLib::Event& shutdownEvent)
{
    slot = ThreadRef<UploadTransferQueue>(new UploadTransferQueue(shutdownEvent));
}
