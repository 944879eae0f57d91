// Transfer queues with a scripted transfer in place of the engine: identifiers per queue,
// cancelling running and waiting transfers, the shared abort event, shutdown winning over work,
// a transfer that throws; and the result code's first-code rule.
#include "sftp/ResultCode.h"
#include "sftp/TransferQueue.h"
#include "sftp/tests/StateWaits.h"
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"

#include "foundation/KvLibExceptions.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace SftpTest;

namespace {

// Runs transfers by their local path: "block" waits for its abort event, "throw" throws, any
// other name returns at once. Every start and end is recorded.
class ScriptedQueue : public TransferQueue {
public:
    using TransferQueue::TransferQueue;
    // Returns a copy made under the lock, so a test can compare it while the queue's thread may
    // still be adding lines.
    std::vector<std::string> Log()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_log;
    }
    // Waits until nothing runs or waits.
    void WaitIdle()
    {
        // The pending count includes the running transfer, so zero means the last one has ended
        // too, not just that nothing waits.
        AwaitState([this] { return GetPendingCount() == 0; }, "an idle queue");
    }
    // Waits until the log has n lines.
    void WaitForLines(size_t n)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The predicate is tested before the first wait, so lines logged before the call count as
        // well. A timeout is a non-fatal failure: the test goes on, and its log comparison then
        // shows what was missing.
        if (!m_changed.wait_for(guard, std::chrono::milliseconds(kStateWaitMs), [&] { return m_log.size() >= n; }))
            ADD_FAILURE() << "waited in vain for " << n << " lines of the queue's log";
    }

protected:
    // The transfer interface is ignored, which is why the tests can add transfers with a null one.
    void RunTransfer(QueuedTransfer& transfer, SFTP::TransferInterface*) override
    {
        const std::string name = Narrow(transfer.m_localPath);
        // Logged before the abort event is looked at, so a transfer cancelled while it waited but
        // started anyway still leaves a start line, followed by "aborted".
        Note("start " + name + " " + std::to_string(transfer.m_id));
        bool aborted = false;
        transfer.m_abortEvent.IsSignaled(aborted);
        if (!aborted && name == "block")
            aborted = AwaitEvent(transfer.m_abortEvent.Get(), "the blocking transfer's abort");
        // Throws ahead of the closing note, so such a transfer leaves one log line instead of two.
        if (name == "throw")
            throw std::runtime_error("escaped");
        Note(std::string(aborted ? "aborted " : "done ") + name);
    }

private:
    void Note(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_log.push_back(line);
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_log;
};

// Each call builds fresh settings with an abort event of their own; only copies of one settings
// object share an event.
TransferSettings Named(const std::string& name)
{
    TransferSettings settings;
    settings.m_localPath = W(name);
    settings.m_remotePath = W("/r/" + name);
    return settings;
}

struct Queues {
    Queues() : first(new ScriptedQueue(shutdown)), second(new ScriptedQueue(shutdown)) {}
    // Signals both queues before waiting for either. The wait must end before the members go,
    // since the queue threads use them; a queue that was never started is skipped.
    ~Queues()
    {
        shutdown.Set(true);
        for (ScriptedQueue* queue : {first.Get(), second.Get()})
            if (queue->IsRunning())
                AwaitEvent(queue->StoppedEvent(), "a queue's end");
    }
    // Declared ahead of the queues because members are initialised in declaration order and both
    // queue constructors take it.
    KvLib::Event shutdown{false, true};
    ThreadRef<ScriptedQueue> first;
    ThreadRef<ScriptedQueue> second;
};

TEST(TransferQueues, IdentifiersArePerQueueAndNeverReused)
{
    // Neither queue is started, so entries stay waiting and the identifiers and counts can't race
    // with a running transfer.
    Queues q;
    EXPECT_EQ(q.first->Add(Named("a"), nullptr), 1u);
    EXPECT_EQ(q.first->Add(Named("b"), nullptr), 2u);
    EXPECT_EQ(q.second->Add(Named("c"), nullptr), 1u);
    EXPECT_TRUE(q.first->Cancel(2));
    EXPECT_FALSE(q.first->Cancel(2));
    // Identifier 2 is free again after the cancel, yet the next one is 3. The snapshot then holds
    // 1 and 3, so index 1 is "d".
    EXPECT_EQ(q.first->Add(Named("d"), nullptr), 3u);
    const std::vector<QueueEntryInfo> snapshot = q.first->GetSnapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[1].m_id, 3u);
    EXPECT_EQ(Narrow(snapshot[1].m_remotePath), "/r/d");
    EXPECT_FALSE(snapshot[1].m_running);
    EXPECT_TRUE(q.second->GetSnapshot().size() == 1);
}

TEST(TransferQueues, CancelAllHitsTheRunningAndTheWaitingTransfers)
{
    Queues q;
    q.first->Start();
    q.first->Add(Named("block"), nullptr);
    // Cancelling before "block" has started would remove it as a waiting entry, and the log would
    // stay empty.
    q.first->WaitForLines(1);
    q.first->Add(Named("x"), nullptr);
    q.first->Add(Named("y"), nullptr);
    EXPECT_EQ(q.first->GetPendingCount(), 3u);
    EXPECT_TRUE(q.first->GetSnapshot().front().m_running);
    // One running plus two waiting makes 3. "x" and "y" are dropped without starting, so they
    // leave no log lines.
    EXPECT_EQ(q.first->CancelAll(), 3u);
    q.first->WaitIdle();
    EXPECT_EQ(q.first->Log(), (std::vector<std::string>{"start block 1", "aborted block"}));
    EXPECT_EQ(q.first->CancelAll(), 0u);
    EXPECT_TRUE(q.first->GetSnapshot().empty());
}

TEST(TransferQueues, CancellingTheRunningTransferOfASharedRequestAbortsTheRestAsTheyStart)
{
    Queues q;
    TransferSettings shared = Named("block");
    q.first->Add(shared, nullptr);
    q.first->Add(shared, nullptr); // one request, two files: one abort event
    q.first->Add(Named("other"), nullptr);
    q.first->Start();
    q.first->WaitForLines(1);
    EXPECT_EQ(q.first->GetEntry(2).m_id, 2u); // still queued while the first blocks
    EXPECT_TRUE(q.first->Cancel(1));
    // Three transfers with a start and an end line each make 6. "other" has its own abort event
    // and so finishes as "done".
    q.first->WaitForLines(6); // the second was kept by the cancel: it starts and aborts
    EXPECT_EQ(q.first->Log(), (std::vector<std::string>{"start block 1", "aborted block", "start block 2",
                                                        "aborted block", "start other 3", "done other"}));
}

TEST(TransferQueues, ShutdownWinsOverWaitingWork)
{
    Queues q;
    q.first->Add(Named("a"), nullptr);
    // Set before the start, so the thread finds work and shutdown together on its first look; the
    // entry stays in the count, unrun.
    q.shutdown.Set(true);
    q.first->Start();
    ASSERT_TRUE(AwaitEvent(q.first->StoppedEvent(), "the queue's end"));
    EXPECT_TRUE(q.first->Log().empty());
    EXPECT_EQ(q.first->GetPendingCount(), 1u);
}

TEST(TransferQueues, ATransferThatThrowsLeavesTheQueueWorkingAndWakesTheForeground)
{
    Queues q;
    KvLib::Event done{false, true};
    q.first->SetForegroundDoneEvent(done);
    q.first->Add(Named("throw"), nullptr);
    q.first->Add(Named("after"), nullptr);
    q.first->Start();
    // One line from the throwing transfer and two from the next. The third is written before that
    // transfer returns, so the check below relies on the event having been set already for the one
    // that threw.
    q.first->WaitForLines(3);
    EXPECT_EQ(q.first->Log(), (std::vector<std::string>{"start throw 1", "start after 2", "done after"}));
    bool signalled = false;
    done.IsSignaled(signalled);
    EXPECT_TRUE(signalled);
}

TEST(TransferQueues, ARealQueueRunsItsTransfersThroughTheEngine)
{

    TempDir remote;
    TempDir local;
    WriteFile(remote.File("f"), Pattern(70000));
    SeamSession s(SftpServer(remote.Path()));
    ASSERT_TRUE(s.Ready());
    KvLib::Event shutdown{false, true};
    ThreadRef<DownloadTransferQueue> queue;
    DownloadTransferQueue::Create(queue, shutdown);
    queue->SetSession(&s.Session());
    TransferSettings settings;
    settings.m_localPath = W(local.File("f"));
    settings.m_remotePath = W("f");
    SFTP::TransferInterface quiet;
    queue->Add(settings, &quiet);
    queue->Start();
    // The count also drops to zero when a download fails, so the size is checked too.
    AwaitState([&] { return queue->GetPendingCount() == 0 && ReadFile(local.File("f")).size() == 70000; },
               "the queued download");
    // The queue holds a pointer to the interface, which is destroyed before the queue at scope
    // end, so its thread has to finish first.
    shutdown.Set(true);
    AwaitEvent(queue->StoppedEvent(), "the queue's end");
    EXPECT_TRUE(ReadFile(local.File("f")) == ReadFile(remote.File("f")));
}

TEST(ResultCodes, TheFirstCodeWins)
{
    ResultCode code;
    EXPECT_EQ(code.Get(), 0);
    EXPECT_TRUE(code.SetFirst(1002));
    EXPECT_FALSE(code.SetFirst(200));
    EXPECT_EQ(code.Get(), 1002);
    // Unlike SetFirst, Set replaces a code already held, here 1002, and returns the new value.
    // With 0 stored, the next SetFirst is accepted again.
    EXPECT_EQ(code.Set(0), 0); // clears; no caller does this
    EXPECT_TRUE(code.SetFirst(204));
    EXPECT_EQ(code.Get(), 204);
}

} // namespace
