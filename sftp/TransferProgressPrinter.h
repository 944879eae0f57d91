// The live printer of the foreground transfers: a two-line header per file with the percentage in
// the last columns, "  OK" and the statistics line when the file is done, the file's failure
// texts at its end, and the wake-up of the waiting interpreter once the foreground queue drains.
// Called by the foreground queue threads, one transfer at a time; it has no lock of its own: its
// second header line is the console's status line, drawn while it holds the console, and drawn
// again below a message that another thread prints meanwhile.
#pragma once

#include "sftp/TransferPrinterBase.h"

#include <vector>

class TransferProgressPrinter : public TransferPrinterBase, private StatusLine {
public:
    ~TransferProgressPrinter() override;
    bool OnTransferStart(const BasicInfo& info) override;
    bool OnTargetCreated(const TargetCreatedInfo&) override { return true; }
    bool OnTransferProgress(const ProgressInfo& info) override;
    void OnTransferComplete(const CompletionInfo& info) override;
    bool OnTransferFailure(const FailureInfo& info) override;

private:
    // The header's second line and the percentage drawn so far, below a message of another thread.
    void RedrawStatusLine() override;
    void ShowStatus(bool shown);
    // Back over the four cells of the percentage, unless nothing has been drawn there yet.
    void ReturnToPercentField();
    // One cell back, to the end of the previous line at a line's start.
    void StepCursorBack() { m_console.CursorLeft(false); }

    bool m_freshLine = true;
    int32_t m_lastPercent = 0;
    std::vector<widestring> m_failures; // count as command failures
    std::vector<widestring> m_notes;
    bool m_cursorWasVisible = true;
    // The file's header, for drawing its status line again; shown from the header to "  OK".
    bool m_download = true;
    widestring m_localPath;
    widestring m_remotePath;
    bool m_statusShown = false;
};
