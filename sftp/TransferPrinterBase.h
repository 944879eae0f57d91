// The base of the two transfer printers of the command-line client, what they need of the command
// interpreter, and the pieces of output both draw: the two-line file header, the percentage and
// the statistics line.
#pragma once

#include "dravo/console/Console.h"
#include "sftp/TransferInterface.h"

#include "foundation/KvLibEvent.h"

#include <cstdint>
#include <vector>

class FileTransferSession;
class TransferQueue;

// What the printers need of the command interpreter; the front end implements it.
class TransferPrinterHost {
public:
    virtual ~TransferPrinterHost() = default;
    // A scripted command failed (the interpreter decides whether it counts).
    virtual void RecordCommandFailure() = 0;
    // Set when the foreground queue has drained and the waiting command may go on.
    virtual KvLib::Event& ForegroundDoneEvent() = 0;
};

class TransferPrinterBase : public SFTP::TransferInterface {
public:
    // The session's foreground queues and the interpreter; none of them owned, any may be null.
    void SetSession(FileTransferSession* session, TransferPrinterHost* interpreter);
    // The same with the foreground queues given directly.
    void Bind(TransferPrinterHost* interpreter, TransferQueue* downloads, TransferQueue* uploads);

protected:
    // "remote PATH\n -> local PATH " (or the upload's "local ... -> remote ..."), the paths in the
    // path colour and shortened from the left to the width, then the cursor on the line's last
    // five columns. The second line alone draws it again.
    void WriteFileHeader(bool download, const widestring& localPath, const widestring& remotePath,
                         bool secondLineOnly = false);
    // "  5%", " 45%", "100%": the blanks normal, the figure emphasised.
    void WritePercent(int32_t percent, const widestring& after);
    // In the normal colour, unwrapped.
    void WritePlain(const widestring& text);
    // Each note as a plain message, then each failure as a warning, every one indented by two.
    void WriteFailureLists(const std::vector<widestring>& notes, const std::vector<widestring>& failures);
    int32_t ScreenWidth();

    FileTransferSession* m_session = nullptr;
    TransferPrinterHost* m_interpreter = nullptr;
    TransferQueue* m_downloadQueue = nullptr;
    TransferQueue* m_uploadQueue = nullptr;
    Console m_console;
};

// Direction 0 (or no request) is a download.
bool IsDownload(const SFTP::TransferInterface::BasicInfo& info);
// position * 100 / total truncated, 100 for a total of 0.
int32_t TransferPercent(uint64_t position, uint64_t total);
// "Downloaded N bytes, S seconds" (or "Uploaded"), with ", R bytes/second" beyond 1000 ms.
widestring TransferStatistics(bool download, uint64_t bytes, uint32_t elapsedMs);
