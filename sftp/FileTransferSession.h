// The SFTP session of the command-line client: the channel and engine chain asking for version 4,
// the ten session events (messages, exit codes, the end of the SSH session) and the five worker
// threads (four transfer queues and the command thread), started once the version is known.
#pragma once

#include "sftp/DravoManager3.h"
#include "sftp/ResultCode.h"
#include "sftp/SessionFrontEnd.h"
#include "sftp/TransferQueue.h"

#include <string>

class FileTransferSession : public SFTP::DravoManager3 {
public:
    // The front end must outlive the session.
    FileTransferSession(SSH::Manager& manager, SessionFrontEnd& frontEnd);
    // Signals shutdown, interrupts console input, fails every request and waits at most 4000 ms
    // for the threads to stop; no exception leaves it.
    ~FileTransferSession() override;

    void OnSessionReady() override;
    void OnSessionOpening() override;
    void OnOpenFailure(const std::string& reason) override;
    void OnServerEof() override;
    void OnChannelClosed() override;
    void OnSubsystemAccepted() override;
    void OnSubsystemRejected() override;
    void OnVersionChosen(uint32_t version) override;
    void OnDataException(const std::string& text) override;
    void OnProtocolError(const std::string& text) override;

    DownloadTransferQueue& ForegroundDownloads() { return *m_fgDownloadQueue.Get(); }
    UploadTransferQueue& ForegroundUploads() { return *m_fgUploadQueue.Get(); }
    DownloadTransferQueue& BackgroundDownloads() { return *m_bgDownloadQueue.Get(); }
    UploadTransferQueue& BackgroundUploads() { return *m_bgUploadQueue.Get(); }

private:
    // Records the exit code when none is recorded yet, then ends the SSH session.
    [[noreturn]] void EndSession(int32_t code, const std::string& description);
    void WaitForThreads();

    SessionFrontEnd& m_frontEnd;
    ThreadRef<DownloadTransferQueue> m_fgDownloadQueue;
    ThreadRef<UploadTransferQueue> m_fgUploadQueue;
    ThreadRef<DownloadTransferQueue> m_bgDownloadQueue;
    ThreadRef<UploadTransferQueue> m_bgUploadQueue;
    ThreadRef<SessionCommandThread> m_commandThread;
};
