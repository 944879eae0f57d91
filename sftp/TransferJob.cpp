/*
 * Runs one transfer from its first report to its last. Run() makes the start report and calls
 * Work(), which creates the directories and, for a file item, hands over to the derived class's
 * TransferFile(). The protected helpers let that code wait for replies and report progress. A
 * refused or failed step leaves as an exception, and the window and the remote handle are still
 * given up before the completion report.
 */
#include "sftp/TransferJob.h"

#include "sftp/EntryPoint.h"
#include "sftp/Newline.h"

#include <algorithm>

namespace SFTP {

TransferJob::TransferJob(DravoManager3& manager, const TransferSettings& settings, TransferInterface& sink)
    : m_manager(manager),
      m_settings(settings),
      m_sink(sink),
      m_window(settings.m_extraRequests),
      m_sizer(settings.m_initialBlockSize, settings.m_minBlockSize, settings.m_maxBlockSize, settings.m_targetBlockMs,
              settings.m_extraRequests),
      m_remote(manager)
{
    // Points at the job's own copy, so a change the sink makes through it reaches m_settings,
    // which CheckAbort() reads.
    m_basic.request = &m_settings;
    m_basic.manager = &manager;
}

void TransferJob::ReportProgress()
{
    // Refreshes only the common part; the counters stay.
    static_cast<TransferInterface::BasicInfo&>(m_progress) = m_basic;
    Require(m_sink.OnTransferProgress(m_progress));
}

void TransferJob::ReportFinished()
{
    if (m_progress.finished)
        return;
    // Set before the report, so a second call returns early even if the sink refuses this one.
    m_progress.finished = true;
    m_progress.elapsedMs = m_timer.ElapsedMs();
    // A position beyond the expected size, say 1050 of 1000, raises the total to 1050.
    m_progress.total = std::max(m_progress.total, m_progress.position);
    ReportProgress();
}

void TransferJob::ReportCreated(const widestring& path, bool isFile)
{
    TransferInterface::TargetCreatedInfo created;
    static_cast<TransferInterface::BasicInfo&>(created) = m_basic;
    created.path = path;
    created.isFile = isFile;
    Require(m_sink.OnTargetCreated(created));
}

void TransferJob::Work()
{
    CheckAbort();
    m_progress = TransferInterface::ProgressInfo();
    const bool directory = m_settings.m_mode == Directory;
    CreateDirectories(directory ? TargetPath() : TargetParent());
    if (directory) {
        m_progress.finished = true;
        ReportProgress();
        return;
    }
    TransferFile();
}

void TransferJob::Warn(const Failure& failure)
{
    Failure warning = failure;
    warning.isError = false;
    Require(m_sink.OnTransferFailure(warning));
}

void TransferJob::AwaitOldest()
{
    Stopwatch wait;
    DravoManager3::WaitForReplyOrAbort(m_settings, m_window.Oldest().request);
    // The request stays in the window here; taking it out is left to the caller.
    m_sizer.OnReply(wait.ElapsedMs(), m_window.Oldest().size);
}

void TransferJob::RequireResume(bool upload, const LocalSide& local, const RemoteSide& remote, ResumeStage stage)
{
    uint32_t reason = ResumeAvailable;
    try {
        reason = CheckResume(m_manager, m_settings, upload, local, remote, stage);
    } catch (const SftpStatus& status) {
        throw StatusFailure(m_basic, OpReadRemote, status, true);
    } catch (const KvLib::FileException& e) {
        throw WindowsFailure(m_basic, OpReadLocal, e.ErrorCode());
    }
    if (reason != ResumeAvailable)
        throw PlainFailure(m_basic, OpResumeRefused, ResumeReasonText(reason));
}

void TransferJob::Run()
{
    RunEntryPoint<Failure>(m_basic, [this] {
        Require(m_sink.OnTransferStart(m_basic));
        Work();
    }, [this](const Failure& failure) { return m_sink.OnTransferFailure(failure); });
    m_window.Clear();
    m_remote.Release();
    TransferInterface::CompletionInfo completion;
    static_cast<TransferInterface::BasicInfo&>(completion) = m_basic;
    completion.bytesTransferred = m_progress.bytesTransferred;
    completion.elapsedMs = m_progress.elapsedMs;
    completion.converted = m_progress.converted;
    // Run() lets no exception out, so one from the sink's last callback ends here.
    try {
        m_sink.OnTransferComplete(completion);
    } catch (...) {
    }
}

} // namespace SFTP
