/*
 * Runs the client's SFTP session and the threads that work on it. The constructor creates the
 * queues and the command thread and binds them to the session, OnSessionReady starts them, and the
 * destructor signals shutdown, closes the engine and waits for them. Events that end the session
 * go through EndSession, which records an exit code and throws; the remaining events only print a
 * message.
 */
#include "sftp/FileTransferSession.h"

#include "dravo/console/MessagePrinting.h"
#include "foundation/KvLibWait.h"
#include "foundation/TextConversion.h"
#include "ssh2/sshlib/SshErrors.h"

#include <vector>

namespace {

constexpr DWORD kThreadWaitMs = 4000;
constexpr uint32_t kByApplication = 11;

void Print(const std::string& text, int32_t level)
{
    PrintMessage(ToWideString(cpstring(text.c_str(), static_cast<DWORD>(text.size()), GetACP())), level);
}

} // namespace

FileTransferSession::FileTransferSession(SSH::Manager& manager, SessionFrontEnd& frontEnd)
    : SFTP::DravoManager3(manager, SFTP::HighestVersion), m_frontEnd(frontEnd)
{
    const KvLib::Event shutdown = frontEnd.ShutdownEvent();
    DownloadTransferQueue::Create(m_fgDownloadQueue, shutdown);
    UploadTransferQueue::Create(m_fgUploadQueue, shutdown);
    DownloadTransferQueue::Create(m_bgDownloadQueue, shutdown);
    UploadTransferQueue::Create(m_bgUploadQueue, shutdown);
    frontEnd.CreateCommandThread(m_commandThread);
    // The casts to the common base let one list hold both queue types. Each queue gets its session
    // here, before OnSessionReady starts it.
    for (TransferQueue* queue : {static_cast<TransferQueue*>(m_fgDownloadQueue.Get()),
                                 static_cast<TransferQueue*>(m_fgUploadQueue.Get()),
                                 static_cast<TransferQueue*>(m_bgDownloadQueue.Get()),
                                 static_cast<TransferQueue*>(m_bgUploadQueue.Get())})
        queue->SetSession(this);
    // The front end may leave the reference empty, hence the same test in OnSessionReady and
    // WaitForThreads.
    if (m_commandThread)
        m_commandThread->BindSession(*this);
}

FileTransferSession::~FileTransferSession()
{
    // Each step has its own try block, so that a failure in one does not skip the next and no
    // exception leaves the destructor. Shutdown is signalled and console input interrupted ahead
    // of the wait, as a thread blocked on either would otherwise use up the timeout.
    try {
        if (!ExtendedData().empty())
            Print(ExtendedData(), 2);
    } catch (...) {
    }
    try {
        m_frontEnd.ShutdownEvent().Set(true);
    } catch (...) {
    }
    try {
        m_frontEnd.InterruptConsoleInput();
    } catch (...) {
    }
    // Has to precede the wait: a thread blocked on a reply can go on only once its request has
    // failed.
    CloseAll();
    WaitForThreads();
}

void FileTransferSession::WaitForThreads()
{
    // Only running threads are waited for. A session that ends before OnSessionReady has started
    // none and returns without waiting.
    std::vector<HANDLE> running;
    const ThreadObject* threads[] = {m_fgDownloadQueue.Get(), m_fgUploadQueue.Get(), m_bgDownloadQueue.Get(),
                                     m_bgUploadQueue.Get(), m_commandThread.Get()};
    for (const ThreadObject* thread : threads)
        if (thread && thread->IsRunning())
            running.push_back(thread->StoppedEvent());
    if (running.empty())
        return;
    // A thread that outlasts the wait keeps its own object alive through its reference.
    KvLib::RecordingWait wait;
    DWORD result = 0;
    // The result is not examined, since teardown goes on whether the threads stopped or the time
    // ran out.
    wait.WaitForMultiple(running, kThreadWaitMs, true, result);
}

void FileTransferSession::EndSession(int32_t code, const std::string& description)
{
    // Recorded before the throw, and the first code stays: if a protocol error (204) is followed
    // by a channel close (205), the program's code remains 204.
    m_frontEnd.ExitCode().SetFirst(code);
    throw SSH::CauseToDisconnect(kByApplication, description, "en");
}

void FileTransferSession::OnSessionReady()
{
    m_fgDownloadQueue->Start();
    m_fgUploadQueue->Start();
    m_bgDownloadQueue->Start();
    m_bgUploadQueue->Start();
    if (m_commandThread)
        m_commandThread->Start();
}

void FileTransferSession::OnSessionOpening()
{
    Print("Opening SFTP session...", 0);
}

void FileTransferSession::OnOpenFailure(const std::string& reason)
{
    EndSession(201, "Could not open session channel for SFTP: " + reason);
}

void FileTransferSession::OnServerEof()
{
    Print("EOF from server received.", 1);
}

void FileTransferSession::OnChannelClosed()
{
    EndSession(205, "SFTP session channel closed by server.");
}

void FileTransferSession::OnSubsystemAccepted()
{
    Print("SFTP opened successfully.", 0);
}

void FileTransferSession::OnSubsystemRejected()
{
    EndSession(202, "Server rejected our SFTP request.");
}

void FileTransferSession::OnVersionChosen(uint32_t version)
{
    Print("Using SFTP version " + std::to_string(version) + ".", 0);
}

void FileTransferSession::OnDataException(const std::string& text)
{
    const std::string description = "Exception occured while transferring received data" +
                                    (text.empty() ? std::string(".") : ": " + text);
    EndSession(200, description);
}

void FileTransferSession::OnProtocolError(const std::string& text)
{
    EndSession(204, "SFTP protocol error: " + text);
}
