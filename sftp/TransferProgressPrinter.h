// The live printer of the foreground transfers: a two-line header per file with the percentage in
// the last columns, "  OK" and the statistics line when the file is done, the file's failure
// texts at its end, and the wake-up of the waiting interpreter once the foreground queue drains.
// Called by the foreground queue threads, one transfer at a time; it has no lock.
#pragma once

#include "sftp/TransferPrinterBase.h"

#include <vector>

class TransferProgressPrinter : public TransferPrinterBase {
public:
    bool OnTransferStart(const BasicInfo& info) override;
    bool OnTargetCreated(const TargetCreatedInfo&) override { return true; }
    bool OnTransferProgress(const ProgressInfo& info) override;
    void OnTransferComplete(const CompletionInfo& info) override;
    bool OnTransferFailure(const FailureInfo& info) override;

private:
    // Back over the four cells of the percentage, unless nothing has been drawn there yet.
    void ReturnToPercentField();
    // One cell back, to the end of the previous line at a line's start.
    void StepCursorBack() { m_console.CursorLeft(false); }

    bool m_freshLine = true;
    int32_t m_lastPercent = 0;
    std::vector<widestring> m_failures; // count as command failures
    std::vector<widestring> m_notes;
    bool m_cursorWasVisible = true;
};
