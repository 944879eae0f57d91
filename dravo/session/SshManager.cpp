/*
 * Reports the progress of an SSH connection on the console, ends its loop on a shutdown event and
 * opens the SFTP session. Library callbacks enter through the On methods, which build a line and
 * pass it to the matching Out method for writing. Shutdown travels as an exception thrown by
 * CheckConnectionWaitObjects. Two pieces of state limit repeats: m_lastAlgorithms for the
 * algorithm line and m_sessionCreated for the channel.
 */
#include "dravo/session/SshManager.h"

#include "dravo/ShutdownEvents.h"
#include "dravo/session/SessionText.h"
#include "dravo/ProgramParameters.h"
#include "sftp/FileTransferSession.h"
#include "ssh2/sshlib/KeyDerivation.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Transport.h"

namespace {

bool IsSignalled(HANDLE event)
{
    // The zero time-out makes this a poll that never blocks the loop.
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

std::string BothDirections(std::string a, std::string b)
{
    if (a.empty())
        a = "<empty>";
    if (b.empty())
        b = "<empty>";
    // Equal names are written once. An empty name and "zlib" give "<empty> (C2S) / zlib (S2C)".
    return a == b ? a : a + " (C2S) / " + b + " (S2C)";
}

// The texts of one key-exchange line by initiation: 0 first, 1 client, 2 server, other unrecognized.
struct KexTexts {
    // Callers fill these by position and all have the same type, so a changed field order would
    // swap texts without a compile error.
    const char16_t* first;
    const char16_t* byClient;
    const char16_t* byServer;
    const char16_t* unrecognized;
    const char16_t* unrecognizedEnd;
};

widestring KexLine(uint32_t number, int initiation, const KexTexts& texts, bool& warn)
{
    widestring text;
    warn = false;
    // The first exchange is reported without its number. Number 2 with initiation 1 gives "Key
    // exchange #2 started by client."; an initiation outside 0 to 2 gives the unrecognized text
    // and asks for a warning.
    if (initiation == 0)
        text = texts.first;
    else if (initiation == 1 || initiation == 2)
        text.append(u"Key exchange #").append(WideNumber(number)).append(initiation == 1 ? texts.byClient : texts.byServer);
    else {
        text.append(texts.unrecognized).append(WideNumber(number)).append(texts.unrecognizedEnd);
        warn = true;
    }
    return text;
}

} // namespace

void SessionEventReports::OnReceiveStateChanged(int state)
{
    // Other state changes pass without a line.
    if (state == 1)
        OnServerVersion(GetTransport().m_serverVersion);
}

void SessionEventReports::OnServerVersion(const SSH::VersionInfo& versionInfo)
{
    widestring text(u"Server version string: ");
    text.append(ServerText(versionInfo.versionLine));
    OutServerVersion(text);
}

void SessionEventReports::OutKexStarting(const widestring& text, bool warn)
{
    m_console.WriteMessage(text, warn ? MessageWarning : MessageInfo);
}

void SessionEventReports::OutKexCompleted(const widestring& text, bool warn)
{
    m_console.WriteMessage(text, warn ? MessageWarning : MessageInfo);
}

void SessionEventReports::OutAlgorithms(const widestring& text, bool changed)
{
    // A repeated key exchange that settles on the same algorithms stays silent.
    if (changed)
        m_console.WriteMessage(text, MessageInfo);
}

void SessionEventReports::OnKexStarting(uint32_t number, int initiation)
{
    bool warn = false;
    const widestring text =
        KexLine(number, initiation, {u"Starting first key exchange.", u" started by client.", u" started by server.",
                                     u"Initiation type unrecognized: Starting key exchange #", u"."},
                warn);
    OutKexStarting(text, warn);
}

void SessionEventReports::OnKexCompleted(uint32_t number, int initiation)
{
    bool warn = false;
    const widestring text = KexLine(number, initiation,
                                    {u"First key exchange completed.", u" (started by client) completed.",
                                     u" (started by server) completed.",
                                     u"Initiation type unrecognized: key exchange #", u" completed."},
                                    warn);
    OutKexCompleted(text, warn);
}

void SessionEventReports::OnKexCompleted(int number, int initiation)
{
    // The cast selects the uint32_t overload; with a plain int this method would call itself
    // without end.
    OnKexCompleted(static_cast<uint32_t>(number), initiation);
    ReportAlgorithms();
}

void SessionEventReports::ReportAlgorithms()
{
    const SSH::Transport& transport = GetTransport();
    constexpr int c2s = SSH::DirectionClientToServer;
    // The direction argument is a flag, so server to client is its absence.
    constexpr int s2c = 0;
    const std::string summary =
        "Key exchange: " + transport.NegotiatedKexAlgorithm() + ". Session encryption: " +
        BothDirections(transport.NegotiatedEncryptionAlgorithm(c2s), transport.NegotiatedEncryptionAlgorithm(s2c)) +
        ", MAC: " + BothDirections(transport.NegotiatedMacAlgorithm(c2s), transport.NegotiatedMacAlgorithm(s2c)) +
        ", compression: " +
        BothDirections(transport.NegotiatedCompressionAlgorithm(c2s), transport.NegotiatedCompressionAlgorithm(s2c)) +
        ".";
    // The comparison must come before the assignment below. The stored text starts empty, so the
    // first summary always counts as changed.
    OutAlgorithms(WideFromUtf8(summary), summary != m_lastAlgorithms);
    m_lastAlgorithms = summary;
}

SshManager::SshManager(ProgramParameters& settings, SSH::Transport& transport, SSH::UserAuthHandler& authenticator,
                       SessionFrontEnd& frontEnd)
    : SessionEventReports(transport, authenticator), m_settings(&settings), m_frontEnd(frontEnd)
{
}

void SshManager::GetConnectionWaitObjects(CryptoPP::WaitObjectContainer& container,
                                          const CryptoPP::CallStack& callStack)
{
    // The two handles added here must agree with the count of 2 that
    // GetMaxConnectionWaitObjectCount returns.
    container.AddHandle(GetUserShutdownEvent().Get(),
                        CryptoPP::CallStack("SshManager::GetConnectionWaitObjects() - user shutdown", &callStack));
    container.AddHandle(GetFailureShutdownEvent().Get(),
                        CryptoPP::CallStack("SshManager::GetConnectionWaitObjects() - failure shutdown", &callStack));
}

void SshManager::CheckConnectionWaitObjects()
{
    // Tested first, so a user shutdown wins when both events are signalled.
    if (IsSignalled(GetUserShutdownEvent().Get()))
        throw SSH::UserExit();
    if (IsSignalled(GetFailureShutdownEvent().Get()))
        throw SSH::CauseToDisconnect(SSH::DisconnectByApplication, "Critical failure", "en");
}

void SshManager::OnSessionReady()
{
    // May be called again or too early: nothing happens before authentication succeeds, and after
    // the first success no second channel is opened.
    if (m_sessionCreated || !Authenticator().m_authenticated)
        return;
    // Ownership moves to the manager with this call, so the channel is looked up by its id
    // afterwards.
    const uint32_t id = AddChannel(std::make_unique<FileTransferSession>(*this, m_frontEnd));
    OpenChannel(*FindChannel(id));
    // Set last, so an exception while opening does not leave the session marked as created.
    m_sessionCreated = true;
}
