// The transfer printers on a real terminal, for the tests that run this program under tmux:
//   live        a download with percentages, a failure of each kind, then an upload of long paths
//   background  an upload and a later download running, the status, the download finished with a
//               failure, and the status twice more
//   server DIR  through sftp-server serving DIR: "big" downloaded to DIR/local/big, then "small"
//               onto the existing DIR/local/small, which fails
// "END" follows the last output.
#include "sftp/BackgroundTransferPrinter.h"
#include "sftp/TransferProgressPrinter.h"
#include "sftp/TransferRequests.h"
#include "sftp/tests/TestSession.h"

#include <cstring>

namespace {

using Info = SFTP::TransferInterface;

TransferSettings Request(uint32_t direction, const char16_t* local, const char16_t* remote)
{
    TransferSettings request;
    request.m_direction = direction;
    request.m_localPath = local;
    request.m_remotePath = remote;
    return request;
}

Info::ProgressInfo Progress(TransferSettings& request, uint64_t position, uint64_t total)
{
    Info::ProgressInfo info;
    info.request = &request;
    info.position = position;
    info.total = total;
    return info;
}

Info::ProgressInfo Finished(TransferSettings& request, uint64_t bytes, uint32_t elapsedMs)
{
    Info::ProgressInfo info = Progress(request, bytes, bytes);
    info.bytesTransferred = bytes;
    info.elapsedMs = elapsedMs;
    info.finished = true;
    return info;
}

Info::FailureInfo Failure(TransferSettings& request, uint32_t operation, bool isError)
{
    Info::FailureInfo info;
    info.request = &request;
    info.operation = operation;
    info.isError = isError;
    return info;
}

template <class Record>
Record For(TransferSettings& request)
{
    Record info;
    info.request = &request;
    return info;
}

void Live()
{
    TransferProgressPrinter printer;
    TransferSettings download = Request(0, u"/home/user/archive.tar", u"/srv/data/archive.tar");
    printer.OnTransferStart(For<Info::BasicInfo>(download));
    printer.OnTransferProgress(Progress(download, 0, 200));
    printer.OnTransferProgress(Progress(download, 10, 200));
    printer.OnTransferProgress(Progress(download, 11, 200));
    printer.OnTransferProgress(Progress(download, 90, 200));
    printer.OnTransferProgress(Finished(download, 200, 1001));
    printer.OnTransferFailure(Failure(download, SFTP::OpSetLocalTime, false));
    printer.OnTransferFailure(Failure(download, SFTP::OpWriteLocal, true));
    printer.OnTransferComplete(For<Info::CompletionInfo>(download));

    TransferSettings upload = Request(1, u"/home/user/reports/2026/quarterly-summary-final.pdf",
                                      u"/var/www/shared/reports/quarterly-summary-final.pdf");
    printer.OnTransferStart(For<Info::BasicInfo>(upload));
    printer.OnTransferProgress(Finished(upload, 1048576, 3000));
    printer.OnTransferComplete(For<Info::CompletionInfo>(upload));
}

void ThroughServer(const std::string& dir)
{
    SftpTest::SeamSession session(SftpTest::SftpServer(dir));
    if (!session.Ready())
        return;
    TransferProgressPrinter printer;
    TransferSettings big = Request(0, u"", u"big");
    big.m_localPath = SftpTest::W(dir + "/local/big");
    session->Transfer(big, printer);
    TransferSettings small = Request(0, u"", u"small");
    small.m_localPath = SftpTest::W(dir + "/local/small");
    session->Transfer(small, printer);
}

void Background()
{
    BackgroundTransferPrinter printer;
    printer.PrintTransferStatus(); // nothing recorded: not even the heading
    TransferSettings upload = Request(1, u"/tmp/up.bin", u"/srv/up.bin");
    TransferSettings download = Request(0, u"/tmp/down.bin", u"/srv/down.bin");
    printer.OnTransferStart(For<Info::BasicInfo>(upload));
    printer.OnTransferProgress(Progress(upload, 30, 100));
    printer.OnTransferStart(For<Info::BasicInfo>(download));
    printer.OnTransferProgress(Progress(download, 7, 100));
    printer.PrintTransferStatus();
    printer.OnTransferProgress(Finished(download, 0, 1000));
    printer.OnTransferFailure(Failure(download, SFTP::OpSetLocalTime, true));
    printer.OnTransferComplete(For<Info::CompletionInfo>(download));
    printer.PrintTransferStatus();
    printer.PrintTransferStatus();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "live") == 0)
        Live();
    else if (argc == 2 && std::strcmp(argv[1], "background") == 0)
        Background();
    else if (argc == 3 && std::strcmp(argv[1], "server") == 0)
        ThroughServer(argv[2]);
    else
        return 2;
    Console().WriteText(u"END");
    return 0;
}
