// The transfer printers: the statistics line and the percentage, failures reported to the
// interpreter, the wake-up of a waiting foreground command, and the screens of the live and the
// background printer on real terminals 8, 40 and 80 columns wide under tmux, and downloads from
// sftp-server drawn by the live printer.
#include "sftp/BackgroundTransferPrinter.h"
#include "sftp/TransferProgressPrinter.h"
#include "sftp/TransferQueue.h"
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"

#include "testsupport/TerminalSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace SftpTest;
using testsupport::BuiltProgram;

namespace {

TEST(TransferPrinters, StatisticsLine)
{
    struct Case {
        bool download;
        uint64_t bytes;
        uint32_t elapsedMs;
        const char* line;
    };
    // Seconds are rounded to the nearest (499 ms gives 0, 1500 ms gives 2), while the rate is
    // bytes * 1000 / ms, cut off: 10 * 1000 / 1500 is 6. The rate appears only above 1000 ms and
    // not for 0 bytes. The last row needs 64-bit products and an elapsed time read as unsigned.
    const Case cases[] = {
        {true, 0, 0, "Downloaded 0 bytes, 0 seconds"},
        {true, 0, 5000, "Downloaded 0 bytes, 5 seconds"},
        {true, 500, 499, "Downloaded 500 bytes, 0 seconds"},
        {true, 500, 1000, "Downloaded 500 bytes, 1 seconds"},
        {true, 500, 1001, "Downloaded 500 bytes, 1 seconds, 499 bytes/second"},
        {false, 10, 1500, "Uploaded 10 bytes, 2 seconds, 6 bytes/second"},
        {false, 1048576, 3000, "Uploaded 1048576 bytes, 3 seconds, 349525 bytes/second"},
        {true, 1ull << 40, 4000000000u, "Downloaded 1099511627776 bytes, 4000000 seconds, 274877 bytes/second"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(TransferStatistics(c.download, c.bytes, c.elapsedMs)), c.line);
}

TEST(TransferPrinters, PercentIsTruncatedAndFullForAnEmptyTotal)
{
    // An empty file counts as complete, which also avoids a division by zero.
    EXPECT_EQ(TransferPercent(0, 0), 100);
    EXPECT_EQ(TransferPercent(0, 200), 0);
    EXPECT_EQ(TransferPercent(9, 200), 4);
    // 99.5 is cut to 99, so 100 is not shown before the last byte has arrived.
    EXPECT_EQ(TransferPercent(199, 200), 99);
    EXPECT_EQ(TransferPercent(200, 200), 100);
    EXPECT_EQ(TransferPercent(1ull << 50, 1ull << 51), 50);
}

// Stands in for the interpreter: it counts the reported failures and owns the event on which a
// foreground command would wait.
class FakeInterpreter : public TransferPrinterHost {
public:
    void RecordCommandFailure() override { ++failures; }
    KvLib::Event& ForegroundDoneEvent() override { return done; }
    bool Done()
    {
        bool signalled = false;
        done.IsSignaled(signalled);
        return signalled;
    }
    int failures = 0;
    KvLib::Event done{false, true};
};

// One whole file through the live printer, with failures of the given kinds.
void RunFile(TransferProgressPrinter& printer, uint32_t direction, std::initializer_list<bool> failureIsError)
{
    // The callbacks below all point to this one request, so it has to live until the completion
    // has been reported.
    TransferSettings request;
    request.m_direction = direction;
    request.m_localPath = u"/tmp/f";
    request.m_remotePath = u"/r/f";
    SFTP::TransferInterface::BasicInfo start;
    start.request = &request;
    EXPECT_TRUE(printer.OnTransferStart(start));
    SFTP::TransferInterface::ProgressInfo progress;
    progress.request = &request;
    // The failures follow a finished progress report, as when the data is complete but a later
    // step on the file fails.
    progress.finished = true;
    EXPECT_TRUE(printer.OnTransferProgress(progress));
    for (bool isError : failureIsError) {
        SFTP::TransferInterface::FailureInfo failure;
        failure.request = &request;
        failure.operation = SFTP::OpWriteLocal;
        failure.isError = isError;
        EXPECT_TRUE(printer.OnTransferFailure(failure)) << "the printer never aborts";
    }
    SFTP::TransferInterface::CompletionInfo complete;
    complete.request = &request;
    printer.OnTransferComplete(complete);
}

TEST(TransferPrinters, OnlyCountingFailuresAreCommandFailures)
{
    FakeInterpreter interpreter;
    TransferProgressPrinter printer;
    printer.Bind(&interpreter, nullptr, nullptr);
    // Four failures, two of them marked as errors: the other two are only warnings and must leave
    // the count alone.
    RunFile(printer, 0, {false, true, false, true});
    EXPECT_EQ(interpreter.failures, 2);
}

TEST(TransferPrinters, ForegroundDoneOnceTheFilesQueueHoldsAtMostTheRunningOne)
{
    KvLib::Event shutdown{false, true};
    TransferQueue downloads(shutdown);
    TransferQueue uploads(shutdown);
    TransferSettings waiting;
    downloads.Add(waiting, nullptr); // the queues are not started: both stay waiting
    downloads.Add(waiting, nullptr);
    uploads.Add(waiting, nullptr);

    FakeInterpreter interpreter;
    TransferProgressPrinter printer;
    printer.Bind(&interpreter, &downloads, &uploads);
    // Direction 0 is judged by the downloads, where two are left, and direction 1 by the uploads,
    // where one is left. The limit is one, not zero, because the file that is just completing is
    // still in its queue. Swapped queues would signal at the first call.
    RunFile(printer, 0, {});
    EXPECT_FALSE(interpreter.Done()) << "two downloads still pending";
    RunFile(printer, 1, {});
    EXPECT_TRUE(interpreter.Done()) << "one upload pending: the running one";
}

// A program on a tmux terminal of the given width; the screen once "END" stands on it.
class PrinterTerminal {
public:
    PrinterTerminal(int width, const std::string& mode)
        : m_terminal(BuiltProgram("sftp_printer_driver") + " " + mode, width, 60)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(m_terminal.Started()) << "tmux did not start";
    }

    // The screen's lines, without trailing blanks and without empty lines; or the screen with its colours.
    std::string Screen(bool colours)
    {
        // The driver's output ends with this word, so the screen is complete once it shows;
        // reading earlier could catch a half-drawn transfer.
        m_terminal.WaitFor("END");
        return colours ? m_terminal.ColouredScreen() : Lines(m_terminal.Screen());
    }

private:
    static std::string Lines(const std::string& screen)
    {
        std::string lines;
        size_t start = 0;
        while (start < screen.size()) {
            // A last line without a newline runs to the end of the text; start then moves past the
            // size and the loop ends.
            size_t end = screen.find('\n', start);
            if (end == std::string::npos)
                end = screen.size();
            std::string line = screen.substr(start, end - start);
            // For a line of blanks the search gives npos, and npos + 1 is 0, so the whole line is
            // erased and then left out. For "OK  " it finds 1 and erases from 2.
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty())
                lines += line + "\n";
            start = end + 1;
        }
        return lines;
    }

    testsupport::TerminalSession m_terminal;
};

// One run of the driver: the terminal width, the mode passed as its argument, and the screen
// expected after Lines has trimmed it.
struct ScreenCase {
    int width;
    const char* mode;
    const char* screen;
};

// The status ends one column before the edge, and a path too long for its room loses its front, so
// that the file name stays readable. At width 40, 39 columns are used: "local " takes 6 and leaves
// 33, which are "..." and the last 30 characters of the path. At width 8 only 1 is left after
// "local ". Long messages break between words at width 40 but also inside words at width 8.
const ScreenCase kScreens[] = {
    {80, "live",
     "remote /srv/data/archive.tar\n"
     " -> local /home/user/archive.tar                                             OK\n"
     "  Downloaded 200 bytes, 1 seconds, 199 bytes/second\n"
     "  Setting local file modify time failed.\n"
     "  Warning: Writing local file failed.\n"
     "local /home/user/reports/2026/quarterly-summary-final.pdf\n"
     " -> remote /var/www/shared/reports/quarterly-summary-final.pdf               OK\n"
     "  Uploaded 1048576 bytes, 3 seconds, 349525 bytes/second\n"
     "END\n"},
    {40, "live",
     "remote /srv/data/archive.tar\n"
     " -> local /home/user/archive.tar     OK\n"
     "  Downloaded 200 bytes, 1 seconds, 199\n"
     "bytes/second\n"
     "  Setting local file modify time failed.\n"
     "  Warning: Writing local file failed.\n"
     "local ...26/quarterly-summary-final.pdf\n"
     " -> remote ...ly-summary-final.pdf   OK\n"
     "  Uploaded 1048576 bytes, 3 seconds,\n"
     "349525 bytes/second\n"
     "END\n"},
    // No room for a download's paths; the upload's local path is the last character of "...".
    {8, "live",
     "remote\n -> loca\nl    OK\n  Downlo\naded 200\nbytes, 1\nseconds,\n199 byte\ns/second\n"
     "  Settin\ng local\nfile mod\nify time\nfailed.\n"
     "  Warnin\ng: Writi\nng local\nfile fai\nled.\n"
     "local .\n -> remo\nte   OK\n  Upload\ned 10485\n76 bytes\n, 3 seco\nnds, 349\n525 byte\ns/second\n"
     "END\n"},
    // The upload started first, so it is listed first while both run; the finished download is
    // shown once, the running upload each time; no rate at exactly 1000 ms.
    {80, "background",
     "--Background Transfer Status--\n"
     "local /tmp/up.bin\n"
     " -> remote /srv/up.bin                                                      30%\n"
     "remote /srv/down.bin\n"
     " -> local /tmp/down.bin                                                      7%\n"
     "--Background Transfer Status--\n"
     "remote /srv/down.bin\n"
     " -> local /tmp/down.bin                                                      OK\n"
     "  Downloaded 0 bytes, 1 seconds\n"
     "  Warning: Setting local file modify time failed.\n"
     "local /tmp/up.bin\n"
     " -> remote /srv/up.bin                                                      30%\n"
     "--Background Transfer Status--\n"
     "local /tmp/up.bin\n"
     " -> remote /srv/up.bin                                                      30%\n"
     "END\n"},
    {40, "background",
     "--Background Transfer Status--\n"
     "local /tmp/up.bin\n"
     " -> remote /srv/up.bin              30%\n"
     "remote /srv/down.bin\n"
     " -> local /tmp/down.bin              7%\n"
     "--Background Transfer Status--\n"
     "remote /srv/down.bin\n"
     " -> local /tmp/down.bin              OK\n"
     "  Downloaded 0 bytes, 1 seconds\n"
     "  Warning: Setting local file modify\n"
     "time failed.\n"
     "local /tmp/up.bin\n"
     " -> remote /srv/up.bin              30%\n"
     "--Background Transfer Status--\n"
     "local /tmp/up.bin\n"
     " -> remote /srv/up.bin              30%\n"
     "END\n"},
    {8, "background",
     "--Backgr\nound Tra\nnsfer St\natus--\nlocal .\n -> remo\nte  30%\nremote\n -> loca\nl    7%\n"
     "--Backgr\nound Tra\nnsfer St\natus--\nremote\n -> loca\nl    OK\n  Downlo\naded 0 b\nytes, 1\nseconds\n"
     "  Warnin\ng: Setti\nng local\nfile mod\nify time\nfailed.\n"
     "local .\n -> remo\nte  30%\n"
     "--Backgr\nound Tra\nnsfer St\natus--\nlocal .\n -> remo\nte  30%\n"
     "END\n"},
};

TEST(TransferPrintersOnTerminal, ScreensAtWidths8_40And80)
{
    for (const ScreenCase& c : kScreens) {
        // A new terminal for each case, so nothing from an earlier screen can match.
        PrinterTerminal terminal(c.width, c.mode);
        EXPECT_EQ(terminal.Screen(false), c.screen) << c.mode << " at width " << c.width;
    }
}

TEST(TransferPrintersOnTerminal, PathsInThePathColourAndTheStatusEmphasised)
{
    PrinterTerminal terminal(80, "live");
    const std::string screen = terminal.Screen(true);
    // 94 is the bright blue foreground; it has to begin after the word "remote ", which keeps the
    // normal colour.
    EXPECT_NE(screen.find("remote \x1b[94m/srv/data/archive.tar"), std::string::npos) << screen;
    // 97 is bright white. Two blanks belong to the coloured text because the status field is four
    // characters wide, enough for "100%".
    EXPECT_NE(screen.find("\x1b[97m  OK"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("\x1b[97m  Downloaded"), std::string::npos) << "statistics in the normal colour\n" << screen;
}

TEST(TransferPrintersOnTerminal, DownloadsThroughSftpServer)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir.File("local")).c_str(), 0700), 0);
    // The files in the directory itself are the remote side and those under "local" the target, so
    // "small" meets an existing file and "big" does not.
    WriteFile(dir.File("big"), Pattern(300000));
    WriteFile(dir.File("small"), "new");
    WriteFile(dir.File("local/small"), "old");
    // Wide enough that the paths of the temporary directory are not shortened; the searches below
    // need them in full.
    PrinterTerminal terminal(160, "server " + dir.Path());
    const std::string screen = terminal.Screen(false);

    const std::string bigHeader = "remote big\n -> local " + (dir.File("local/big"));
    const size_t big = screen.find(bigHeader);
    ASSERT_NE(big, std::string::npos) << screen;
    // The search begins at this file's header and stops before the seconds, because the time taken
    // differs from run to run.
    const size_t ok = screen.find("OK\n  Downloaded 300000 bytes, ", big);
    EXPECT_NE(ok, std::string::npos) << screen;
    // This looks from the header to the end of the screen, so a percentage left behind by either
    // file would be found.
    EXPECT_EQ(screen.find('%', big), std::string::npos) << "the percentage is overwritten in place\n" << screen;
    EXPECT_EQ(ReadFile(dir.File("local/big")), Pattern(300000));

    // The newline comes straight after the path: a refused file gets no status, and the blanks in
    // its place were trimmed by Lines.
    const std::string refused = "remote small\n -> local " + (dir.File("local/small")) +
                                "\n  Warning: Opening local file failed: ";
    EXPECT_NE(screen.find(refused), std::string::npos) << screen;
    // Checked apart from the start of the warning, so that the words between the two are left
    // open; END directly behind it shows that nothing more was printed.
    EXPECT_NE(screen.find("Use -r to resume or -o to overwrite; see also 'help get'.\nEND"), std::string::npos)
        << screen;
    // The refusal must come before the local file is opened for writing, or its old content would
    // be lost.
    EXPECT_EQ(ReadFile(dir.File("local/small")), "old");
}

} // namespace
