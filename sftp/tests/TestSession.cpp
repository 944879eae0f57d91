/*
 * Builds the command lines of the two servers and gives the tests their waits, test bytes and wide
 * strings. The options returned here go to a SeamSession, and a test may change them until then.
 * Its two waits watch the events that the session's callbacks set in the shared log.
 */
#include "sftp/tests/TestSession.h"

#include "sftp/tests/StateWaits.h"
#include "foundation/TextConversion.h"

namespace SftpTest {

bool SeamSession::Ready()
{
    // Index 0 is ready, 1 is ended, and -1 a time-out that has already failed the test. When both
    // are signalled the lower index wins, so a session that was ready and then ended still answers
    // true.
    return AwaitEvents({m_log->ready.Get(), m_log->ended.Get()}, "the session's readiness or end") == 0;
}

void SeamSession::WaitEnded()
{
    AwaitEvent(m_log->ended.Get(), "the session's end");
}

ServerOptions SftpServer(const std::string& dir, const std::vector<std::string>& extra)
{
    ServerOptions options;
    options.command = {SftpServerPath(), "-d", dir, "-e", "-l", "QUIET"};
    options.command.insert(options.command.end(), extra.begin(), extra.end());
    return options;
}

ServerOptions ScriptedPeer(const std::string& dir, const std::vector<std::string>& extra)
{
    ServerOptions options;
    options.command = {"/usr/bin/python3", ScriptedPeerPath(), "--root", dir};
    options.command.insert(options.command.end(), extra.begin(), extra.end());
    options.softwareVersion = "ScriptedPeer_1.0";
    return options;
}

std::string Pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, bit 0 after two steps. From bit 23
        // upwards the period is at least 2^24, longer than the files the tests make, so a shifted
        // block does not match by chance.
        bytes[i] = static_cast<char>(x >> 23);
    }
    return bytes;
}

widestring W(const std::string& utf8)
{
    utf8string text;
    text.assign(utf8);
    return ToWideString(text);
}

} // namespace SftpTest
