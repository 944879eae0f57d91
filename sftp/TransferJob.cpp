#include "sftp/TransferJob.h"

#include "foundation/TextConversion.h"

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
    m_basic.request = &m_settings;
    m_basic.manager = &manager;
}

void TransferJob::ReportProgress()
{
    static_cast<TransferInterface::BasicInfo&>(m_progress) = m_basic;
    Require(m_sink.OnTransferProgress(m_progress));
}

void TransferJob::ReportFinished()
{
    if (m_progress.finished)
        return;
    m_progress.finished = true;
    m_progress.elapsedMs = m_timer.ElapsedMs();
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

void TransferJob::Run()
{
    const auto report = [this](Failure failure) {
        static_cast<TransferInterface::BasicInfo&>(failure) = m_basic;
        if (!m_sink.OnTransferFailure(failure))
            m_basic.aborted = true;
    };
    try {
        try {
            Require(m_sink.OnTransferStart(m_basic));
            Work();
        } catch (const Failure& failure) {
            report(failure);
        } catch (const DravoManager3::Abort&) {
            m_basic.aborted = true;
        } catch (const std::exception& e) {
            report(PlainFailure(m_basic, OpUnexpected, ToWideString(cpstring(e.what(), cpstring::UpToZero, GetACP()))));
        } catch (...) {
            report(PlainFailure(m_basic, OpUnexpected, widestring()));
        }
    } catch (...) {
        m_basic.aborted = true; // the failure report itself threw
    }
    m_window.Clear();
    m_remote.Release();
    TransferInterface::CompletionInfo completion;
    static_cast<TransferInterface::BasicInfo&>(completion) = m_basic;
    completion.bytesTransferred = m_progress.bytesTransferred;
    completion.elapsedMs = m_progress.elapsedMs;
    completion.converted = m_progress.converted;
    try {
        m_sink.OnTransferComplete(completion);
    } catch (...) {
    }
}

} // namespace SFTP
