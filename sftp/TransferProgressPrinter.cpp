#include "sftp/TransferProgressPrinter.h"

#include "sftp/FailureTexts.h"
#include "sftp/SupportRoutines.h"
#include "sftp/TransferQueue.h"

bool TransferProgressPrinter::OnTransferStart(const BasicInfo& info)
{
    m_failures.clear();
    m_notes.clear();
    m_lastPercent = 0;
    m_freshLine = true;
    m_cursorWasVisible = m_console.GetCursorInfo().bVisible != FALSE;
    m_console.ShowCursor(false);
    const widestring none;
    WriteFileHeader(IsDownload(info), info.request ? info.request->m_localPath : none,
                    info.request ? info.request->m_remotePath : none);
    return true;
}

void TransferProgressPrinter::ReturnToPercentField()
{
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
        if (!m_freshLine && percent == m_lastPercent)
            return true;
        m_lastPercent = percent;
        ReturnToPercentField();
        WritePercent(percent, widestring());
        return true;
    }
    m_lastPercent = 100;
    ReturnToPercentField();
    m_console.WriteColored(u"  OK", MakeColorMap(1), false);
    WritePlain(u"\n  ");
    m_console.WriteWrapped(TransferStatistics(IsDownload(info), info.bytesTransferred, info.elapsedMs), MakeColorMap(0),
                           0);
    return true;
}

void TransferProgressPrinter::OnTransferComplete(const CompletionInfo& info)
{
    WritePlain(u"\n");
    WriteFailureLists(m_notes, m_failures);
    m_notes.clear();
    m_failures.clear();
    m_console.ShowCursor(m_cursorWasVisible);

    TransferQueue* queue = IsDownload(info) ? m_downloadQueue : m_uploadQueue;
    if (queue == nullptr || m_interpreter == nullptr)
        return;
    CriticalSection::Guard guard(*queue);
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
