// The frame both transfer directions share: the private copy of the settings, the records, the
// window and block size, the remote handle, and the entry point that turns every outcome into
// its reports (failure or abort, then completion).
#pragma once

#include "sftp/DravoManager3.h"
#include "sftp/FailureRecords.h"
#include "sftp/RemoteHandle.h"
#include "sftp/ResumeCheck.h"
#include "sftp/Stopwatch.h"
#include "sftp/TransferWindow.h"

#include <string>

namespace SFTP {

class TransferJob {
public:
    TransferJob(DravoManager3& manager, const TransferSettings& settings, TransferInterface& sink);
    virtual ~TransferJob() = default;

    // Start report, the work, a failure or abort, the completion report; no exception leaves it.
    void Run();

protected:
    // The target directory (the item itself for a Directory item, else the parent of the target
    // path) and its missing parents.
    virtual void CreateDirectories(const widestring& path) = 0;
    virtual widestring TargetPath() const = 0;
    virtual widestring TargetParent() const = 0;
    // Everything after the directories, for a file item.
    virtual void TransferFile() = 0;

    void CheckAbort() const { DravoManager3::CheckAbort(m_settings); }
    // The progress report.
    void ReportProgress();
    // The finished progress report, unless one was made already.
    void ReportFinished();
    void ReportCreated(const widestring& path, bool isFile);
    // The failure goes to the sink as a warning; false from it aborts.
    void Warn(const Failure& failure);
    // Waits for the oldest request of the window, times the wait and feeds the block size.
    void AwaitOldest();
    // The resume check at a stage; a refusal throws failure 1 with the reason's text, a refused
    // remote read failure 301 and a failed local read failure 101.
    void RequireResume(bool upload, const LocalSide& local, const RemoteSide& remote, ResumeStage stage);
    // Text mode is honoured on the wire from version 4 only.
    bool TextModeAvailable() const { return m_manager.Version() >= 4; }
    std::string LocalNewline() const { return "\n"; }

private:
    // Abort check, the directories, then the file.
    void Work();

protected:
    DravoManager3& m_manager;
    TransferSettings m_settings;
    TransferInterface& m_sink;
    TransferInterface::BasicInfo m_basic;
    TransferInterface::ProgressInfo m_progress;
    TransferWindow m_window;
    BlockSizer m_sizer;
    RemoteHandle m_remote;
    Stopwatch m_timer;
    std::string m_sourceNewline;
    std::string m_targetNewline;
    std::string m_carry;
    bool m_textMode = false;
};

} // namespace SFTP
