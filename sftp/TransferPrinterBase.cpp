/*
 * Draws the pieces both transfer printers share and formats their figures. Text goes to m_console
 * with a map from character offset to colour code, each colour holding until the next offset. The
 * header leaves room at the end of its second line, which WritePercent() later fills.
 */
#include "sftp/TransferPrinterBase.h"

#include "dravo/console/MessagePrinting.h"
#include "sftp/FileTransferSession.h"
#include "sftp/SupportRoutines.h"
#include "sftp/TransferRequests.h"

#include <string>

namespace {

widestring Ascii(const std::string& text)
{
    return widestring(std::u16string(text.begin(), text.end()).c_str());
}

} // namespace

void TransferPrinterBase::SetSession(FileTransferSession* session, TransferPrinterHost* interpreter)
{
    m_session = session;
    // Without a session the interpreter is dropped as well, even if one was passed.
    if (session == nullptr)
        Bind(nullptr, nullptr, nullptr);
    else
        Bind(interpreter, &session->ForegroundDownloads(), &session->ForegroundUploads());
}

void TransferPrinterBase::Bind(TransferPrinterHost* interpreter, TransferQueue* downloads, TransferQueue* uploads)
{
    m_interpreter = interpreter;
    m_downloadQueue = downloads;
    m_uploadQueue = uploads;
}

void TransferPrinterBase::WritePlain(const widestring& text)
{
    m_console.WriteColored(text, MakeColorMap(0), false);
}

void TransferPrinterBase::WriteFailureLists(const std::vector<widestring>& notes,
                                            const std::vector<widestring>& failures)
{
    for (const widestring& note : notes) {
        WritePlain(u"  ");
        PrintMessage(note, MessageInfo);
    }
    for (const widestring& failure : failures) {
        WritePlain(u"  ");
        PrintMessage(failure, MessageWarning);
    }
}

int32_t TransferPrinterBase::ScreenWidth()
{
    return m_console.Width();
}

void TransferPrinterBase::WriteFileHeader(bool download, const widestring& localPath, const widestring& remotePath,
                                          bool secondLineOnly)
{
    const int32_t width = ScreenWidth();
    const widestring ellipsis(u"...");
    const widestring firstPath = download ? remotePath : localPath;
    const widestring secondPath = download ? localPath : remotePath;
    widestring text;
    ColourMap colours{{0, 0}};
    if (!secondLineOnly) {
        text = download ? u"remote " : u"local ";
        // The colour starts at the current length, so the entry must be made before the path is
        // appended.
        colours[static_cast<uint32_t>(text.size())] = 2;
        // Takes off 7 columns for "remote " or 6 for "local ", and one more that stays free.
        text += FormatColumns(firstPath, width - (download ? 8 : 7), ellipsis);
        colours[static_cast<uint32_t>(text.size())] = 0;
        text += u'\n';
    }
    text += download ? u" -> local " : u" -> remote ";
    colours[static_cast<uint32_t>(text.size())] = 2;
    // At width 80 a download's path may take 64 columns: 10 go to the arrow text, 1 to the blank
    // after the path and 5 stay for the percentage.
    text += FormatColumns(secondPath, width - (download ? 16 : 17), ellipsis);
    colours[static_cast<uint32_t>(text.size())] = 0;
    text += u' ';
    m_console.WriteColored(text, colours, false);
    MoveCursorBack(5);
}

void TransferPrinterBase::WritePercent(int32_t percent, const widestring& after)
{
    // Pads to four cells, the distance TransferProgressPrinter steps back before it draws the next
    // figure.
    if (percent < 10)
        WritePlain(u"  ");
    else if (percent < 100)
        WritePlain(u" ");
    widestring figure = Ascii(std::to_string(percent) + "%");
    figure += after;
    m_console.WriteColored(figure, MakeColorMap(1), false);
}

bool IsDownload(const SFTP::TransferInterface::BasicInfo& info)
{
    return info.request == nullptr || info.request->m_direction == 0;
}

int32_t TransferPercent(uint64_t position, uint64_t total)
{
    if (total == 0)
        return 100;
    // Truncation keeps 999 of 1000 at 99, so 100 does not show early.
    return static_cast<int32_t>(static_cast<uint32_t>(position * 100 / total));
}

widestring TransferStatistics(bool download, uint64_t bytes, uint32_t elapsedMs)
{
    // Rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2. In 64 bits the added 500
    // cannot wrap.
    const uint32_t seconds = static_cast<uint32_t>((static_cast<uint64_t>(elapsedMs) + 500) / 1000);
    std::string line = std::string(download ? "Downloaded " : "Uploaded ") + std::to_string(bytes) + " bytes, " +
                       std::to_string(seconds) + " seconds";
    // The rate uses the unrounded time: 3000 bytes in 1500 ms read "2 seconds, 2000 bytes/second".
    if (elapsedMs > 1000 && bytes != 0)
        line += ", " + std::to_string(bytes * 1000 / elapsedMs) + " bytes/second";
    return Ascii(line);
}
