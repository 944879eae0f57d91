/*
 * Shows one transfer at a time on the console. The start draws the header and registers this
 * object as the status line, progress overwrites the percentage in place, and the finished report
 * writes the result and gives up the status line. Failure texts are only collected meanwhile;
 * completion prints them and may then wake the interpreter. The header and figures are drawn while
 * holding the console, so another thread's message cannot split them.
 */
#include "sftp/TransferProgressPrinter.h"

#include "sftp/FailureTexts.h"
#include "sftp/SupportRoutines.h"
#include "sftp/TransferQueue.h"

TransferProgressPrinter::~TransferProgressPrinter()
{
    // The console was given a pointer to this object and must not keep it any longer.
    if (m_statusShown)
        m_console.ShowStatusLine(nullptr);
}

bool TransferProgressPrinter::OnTransferStart(const BasicInfo& info)
{
    m_failures.clear();
    m_notes.clear();
    m_lastPercent = 0;
    m_freshLine = true;
    // Read before hiding, so that completion can restore it.
    m_cursorWasVisible = m_console.GetCursorInfo().bVisible != FALSE;
    m_console.ShowCursor(false);
    m_download = IsDownload(info);
    m_localPath = info.request ? info.request->m_localPath : widestring();
    m_remotePath = info.request ? info.request->m_remotePath : widestring();
    Console::ExclusiveOutput hold(m_console);
    WriteFileHeader(m_download, m_localPath, m_remotePath);
    ShowStatus(true);
    return true;
}

void TransferProgressPrinter::ShowStatus(bool shown)
{
    m_statusShown = shown;
    m_console.ShowStatusLine(shown ? this : nullptr);
}

void TransferProgressPrinter::RedrawStatusLine()
{
    WriteFileHeader(m_download, m_localPath, m_remotePath, true);
    // Puts the cursor back behind the four cells, where the next ReturnToPercentField() expects
    // it.
    if (!m_freshLine)
        WritePercent(m_lastPercent, widestring());
}

void TransferProgressPrinter::ReturnToPercentField()
{
    // The header has left the cursor at the field, so the first figure needs no step back.
    if (m_freshLine) {
        m_freshLine = false;
        return;
    }
    for (int step = 0; step < 4; ++step)
        StepCursorBack();
}

bool TransferProgressPrinter::OnTransferProgress(const ProgressInfo& info)
{
    if (!info.finished) {
        const int32_t percent = TransferPercent(info.position, info.total);
        // The first figure is drawn even when it is 0, the value m_lastPercent starts with.
        if (!m_freshLine && percent == m_lastPercent)
            return true;
        Console::ExclusiveOutput hold(m_console);
        m_lastPercent = percent;
        ReturnToPercentField();
        WritePercent(percent, widestring());
        return true;
    }
    // The statistics line ends here, so that no message can join it.
    Console::ExclusiveOutput hold(m_console);
    m_lastPercent = 100;
    ReturnToPercentField();
    // Four cells like the percentage, so it covers the old figure fully.
    m_console.WriteColored(u"  OK", MakeColorMap(1), false);
    ShowStatus(false);
    WritePlain(u"\n  ");
    m_console.WriteWrapped(TransferStatistics(IsDownload(info), info.bytesTransferred, info.elapsedMs), MakeColorMap(0),
                           0);
    WritePlain(u"\n");
    return true;
}

void TransferProgressPrinter::OnTransferComplete(const CompletionInfo& info)
{
    // Still shown when no finished report came, as after a failure; the newline then closes the
    // header line.
    if (m_statusShown) {
        Console::ExclusiveOutput hold(m_console);
        ShowStatus(false);
        WritePlain(u"\n");
    }
    WriteFailureLists(m_notes, m_failures);
    m_notes.clear();
    m_failures.clear();
    m_console.ShowCursor(m_cursorWasVisible);

    TransferQueue* queue = IsDownload(info) ? m_downloadQueue : m_uploadQueue;
    if (queue == nullptr || m_interpreter == nullptr)
        return;
    CriticalSection::Guard guard(*queue);
    // A count of 1 already passes as drained; the queue's lock is held from the count to the
    // signal.
    if (queue->GetPendingCount() <= 1)
        m_interpreter->ForegroundDoneEvent().Set(true);
}

bool TransferProgressPrinter::OnTransferFailure(const FailureInfo& info)
{
    const widestring text = SFTP::TransferFailureText(info, IsDownload(info));
    if (info.isError) {
        if (m_interpreter != nullptr)
            m_interpreter->RecordCommandFailure();
        m_failures.push_back(text);
    } else {
        m_notes.push_back(text);
    }
    return true;
}
