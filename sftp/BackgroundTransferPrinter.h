// The printer of the background transfers: it prints nothing while they run but records each
// one's state, and PrintTransferStatus (run by the interpreter before its prompt) shows the
// finished transfers once and the running ones under "--Background Transfer Status--". Both
// background queue threads and the interpreter call it; one lock serialises them all.
#pragma once

#include "foundation/CriticalSection.h"
#include "sftp/TransferPrinterBase.h"

#include <deque>
#include <vector>

struct BackgroundTransferRecord {
    bool isDownload = false;
    bool finished = false;
    widestring statistics; // once finished
    int32_t percent = 0;
    std::vector<widestring> failures; // count as command failures
    std::vector<widestring> notes;
    widestring localPath;
    widestring remotePath;
};

class BackgroundTransferPrinter : public TransferPrinterBase {
public:
    bool OnTransferStart(const BasicInfo& info) override;
    bool OnTargetCreated(const TargetCreatedInfo&) override { return true; }
    bool OnTransferProgress(const ProgressInfo& info) override;
    void OnTransferComplete(const CompletionInfo& info) override;
    bool OnTransferFailure(const FailureInfo& info) override;

    // Nothing when nothing finished or runs; else the heading, the finished transfers oldest
    // first (each shown once), then the running ones, the earlier started first.
    void PrintTransferStatus();

private:
    BackgroundTransferRecord& Record(const BasicInfo& info);
    void PrintRecord(const BackgroundTransferRecord& record);

    CriticalSection m_lock;
    std::deque<BackgroundTransferRecord> m_history; // finished, not yet shown; oldest first
    bool m_lastStartedIsDownload = false;
    bool m_uploadActive = false;
    bool m_downloadActive = false;
    BackgroundTransferRecord m_upload;
    BackgroundTransferRecord m_download;
};
