/*
 * Keeps one live record per direction: the start callback resets it, progress and failure
 * callbacks fill it in, and completion copies it to a history queue. Printing drains that queue,
 * then shows the live records still marked active. Records are picked by direction alone, so a
 * start must come before the other callbacks of its transfer, and one upload and one download can
 * be followed at a time.
 */
#include "sftp/BackgroundTransferPrinter.h"

#include "sftp/FailureTexts.h"
#include "sftp/SupportRoutines.h"
#include "sftp/TransferRequests.h"

BackgroundTransferRecord& BackgroundTransferPrinter::Record(const BasicInfo& info)
{
    return IsDownload(info) ? m_download : m_upload;
}

bool BackgroundTransferPrinter::OnTransferStart(const BasicInfo& info)
{
    CriticalSection::Guard guard(m_lock);
    const bool download = IsDownload(info);
    m_lastStartedIsDownload = download;
    BackgroundTransferRecord& record = Record(info);
    // Without this reset, the percentage, notes and failures of the previous transfer in the same
    // direction would show up in the new one.
    record = BackgroundTransferRecord();
    record.isDownload = download;
    if (info.request != nullptr) {
        record.localPath = info.request->m_localPath;
        record.remotePath = info.request->m_remotePath;
    }
    (download ? m_downloadActive : m_uploadActive) = true;
    return true;
}

bool BackgroundTransferPrinter::OnTransferProgress(const ProgressInfo& info)
{
    CriticalSection::Guard guard(m_lock);
    BackgroundTransferRecord& record = Record(info);
    record.percent = TransferPercent(info.position, info.total);
    if (info.finished) {
        record.finished = true;
        record.statistics = TransferStatistics(record.isDownload, info.bytesTransferred, info.elapsedMs);
    }
    return true;
}

void BackgroundTransferPrinter::OnTransferComplete(const CompletionInfo& info)
{
    CriticalSection::Guard guard(m_lock);
    // A copy, because the next start in this direction resets the live record while this one may
    // still wait to be printed.
    m_history.push_back(Record(info));
    (IsDownload(info) ? m_downloadActive : m_uploadActive) = false;
}

bool BackgroundTransferPrinter::OnTransferFailure(const FailureInfo& info)
{
    CriticalSection::Guard guard(m_lock);
    BackgroundTransferRecord& record = Record(info);
    (info.isError ? record.failures : record.notes).push_back(SFTP::TransferFailureText(info, IsDownload(info)));
    return true;
}

void BackgroundTransferPrinter::PrintTransferStatus()
{
    CriticalSection::Guard guard(m_lock);
    if (m_history.empty() && !m_uploadActive && !m_downloadActive)
        return;
    WritePlain(u"\n--Background Transfer Status--\n");
    while (!m_history.empty()) {
        const BackgroundTransferRecord record = m_history.front();
        m_history.pop_front();
        PrintRecord(record);
    }
    // The running ones, the one that did not start last first.
    const bool uploadFirst = m_lastStartedIsDownload;
    // After a download started last the order is upload, download; after an upload it is download,
    // upload.
    for (const bool upload : {uploadFirst, !uploadFirst}) {
        if (upload ? m_uploadActive : m_downloadActive)
            PrintRecord(upload ? m_upload : m_download);
    }
    WritePlain(u"\n");
}

void BackgroundTransferPrinter::PrintRecord(const BackgroundTransferRecord& record)
{
    WriteFileHeader(record.isDownload, record.localPath, record.remotePath);
    // Only a progress report sets finished, so a transfer that completes without a final one shows
    // its last percentage, not OK.
    if (!record.finished) {
        WritePercent(record.percent, u"\n");
    } else {
        m_console.WriteColored(u"  OK\n", MakeColorMap(1), false);
        if (!record.statistics.empty()) {
            WritePlain(u"  ");
            widestring line = record.statistics;
            line += u'\n';
            m_console.WriteWrapped(line, MakeColorMap(0), 0);
        }
    }
    WriteFailureLists(record.notes, record.failures);
}
