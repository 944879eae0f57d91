/*
 * Runs one SFTP session from connecting to the closing line, and records an exit code when it
 * fails. RunSshSession connects the socket, RunConnected builds the transport, key-exchange
 * handlers, authenticator and manager around it, and RunLoop drives them until an exception ends
 * the session. Expected endings are worded in RunLoop; other exceptions travel up to
 * RunSshSession. The session objects refer to one another, so the order in which they are declared
 * matters.
 */
#include "dravo/session/SshSession.h"

#include "dravo/startup/ResultCode.h"
#include "dravo/startup/ShutdownEvents.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/console/UiConsole.h"
#include "dravo/interpreter/InterpreterFrontEnd.h"
#include "dravo/session/GssKexFailureReporter.h"
#include "dravo/session/SessionAuthenticator.h"
#include "dravo/session/SessionConnector.h"
#include "dravo/session/SessionHostKeyHandler.h"
#include "dravo/session/SessionText.h"
#include "dravo/session/SocketEndLine.h"
#include "dravo/session/SshManager.h"
#include "foundation/TextConversion.h"
#include "ssh2/sshlib/ClientSspiKexHandler.h"
#include "ssh2/sshlib/ConnectingSocket.h"
#include "ssh2/sshlib/DhKexHandler.h"
#include "ssh2/sshlib/MessageNames.h"
#include "ssh2/sshlib/NameList.h"
#include "ssh2/sshlib/Transport.h"

#include <cryptopp/osrng.h>

namespace {

constexpr char kApplicationName[] = "Halvane Corrindel (dravo.exe)";
constexpr int32_t ExitSessionError = 100;
constexpr int32_t ExitConnectionFailed = 101;
constexpr int32_t ExitHostKeyNotVerifiable = 102;
constexpr int32_t ExitAuthenticationEnded = 103;

void SetTitle(const std::string& title)
{
    SetConsoleTitleA(title.c_str());
}

// The line must be in the ANSI code page. Code 0 leaves the program's result untouched, as for an
// ending the user asked for.
void Close(const std::string& line, int32_t level, int32_t code)
{
    PrintMessage(WideFromAnsi(line), level);
    if (code)
        ProgramResult().SetFirst(code);
}

int32_t CodeForReason(uint32_t reason)
{
    // An unverifiable host key gives 102, a cancelled or exhausted authentication 103. The
    // "Critical failure" thrown by SshManager falls to the default, 100.
    switch (reason) {
    case SSH::DisconnectHostKeyNotVerifiable:
        return ExitHostKeyNotVerifiable;
    case SSH::DisconnectAuthCancelledByUser:
    case SSH::DisconnectNoMoreAuthMethods:
        return ExitAuthenticationEnded;
    default:
        return ExitSessionError;
    }
}

std::string ClosingReason(uint32_t reason, const std::string& description)
{
    std::string text = SSH::DisconnectReasonName(reason);
    if (!description.empty())
        text += "\n" + description;
    return text;
}

// Runs the loop; the handlers run while every session object still exists.
void RunLoop(SshManager& manager, ProgramParameters& settings, ConnectingSocket& socket,
             const widestring& applicationVersion)
{
    try {
        manager.m_keepAliveInterval = settings.keepAlive ? 60 : 0;
        manager.m_rekeyEnabled = settings.keyReexchange;
        const SSH::VersionInfo clientVersion(std::string(ToUtf8String(applicationVersion)), false);
        manager.DoLoop(socket.m_source, socket.m_sink, clientVersion);
    } catch (const SSH::UserExit&) {
        // Reached through the user shutdown event, which SshManager turns into this exception.
        Close("Session terminated on user's request.", MessageInfo, 0);
    } catch (const SSH::RemoteDisconnect&) {
        // Only a disconnect by the peer has a reason and description to show. The description is
        // the server's own text, so it is filtered by ServerText and then converted to the code
        // page Close expects.
        if (manager.DisconnectOriginOf() == SSH::Manager::DisconnectedByPeer)
            Close("Session terminated on server's behalf:\n" +
                      ClosingReason(manager.DisconnectReason(),
                                    std::string(ToCodePageString(ServerText(manager.DisconnectDescription()), GetACP()))),
                  MessageError, ExitSessionError);
        else
            Close("Server disconnected without sending a disconnect message.", MessageError, ExitSessionError);
    } catch (const SSH::CauseToDisconnect& e) {
        Close("Session terminated on client's behalf:\n" + ClosingReason(e.ReasonCode(), e.Description()),
              MessageError, CodeForReason(e.ReasonCode()));
    } catch (const CryptoPP::Socket::Err& e) {
        // Exceptions not caught up to here leave RunConnected, and its objects are gone before
        // RunSshSession prints the line.
        Close(SocketEndLine(e), MessageError, ExitSessionError);
    }
}

void RunConnected(ProgramParameters& settings, ConnectingSocket& socket, const widestring& applicationVersion)
{
    CryptoPP::AutoSeededRandomPool rng(false, 32);
    SSH::Transport transport(rng, nullptr, 0x1900000, 10000, -1);
    transport.SetHostKeyAlgorithms(std::string(settings.hostKeyList));
    transport.SetEncryptionAlgorithms(std::string(settings.cipherList));
    transport.SetMacAlgorithms(std::string(settings.macList));
    transport.SetCompressionAlgorithms(std::string(settings.compressionList));

    SessionHostKeyHandler hostKeys(settings.host, settings.port, settings.hostKeyAccept,
                                   cpstring(kApplicationName, sizeof kApplicationName - 1, GetACP()));
    SSH::DhKexHandler dhKex(hostKeys);
    // Restricts the handler to the key exchanges that the settings allow too.
    dhKex.m_algorithmNames = SSH::NameListIntersect(std::string(settings.kexList), dhKex.AlgorithmNames());
    GssKexFailureReporter gssFailures;
    // Built even when sspiHostAuth is off, because the authenticator is attached to it in either
    // case. Only with the setting on does it get algorithm names and a place in the transport,
    // ahead of dhKex.
    SSH::ClientSspiKexHandler gssKex(std::string(ToCodePageString(settings.host, GetACP())),
                                     settings.permitDelegation, hostKeys, gssFailures);
    if (settings.sspiHostAuth) {
        gssKex.m_algorithmNames = gssKex.AlgorithmNames();
        transport.AddKexHandler(gssKex);
    }
    transport.AddKexHandler(dhKex);

    SessionAuthenticator authenticator(settings.host, settings.port, settings.userName, settings.methods,
                                       settings.ownKeypairs);
    authenticator.Attach(gssKex);
    InterpreterFrontEnd frontEnd(settings);
    // Declared last and so destroyed first, while the transport, authenticator and front end it
    // refers to still exist.
    SshManager manager(settings, transport, authenticator, frontEnd);
    RunLoop(manager, settings, socket, applicationVersion);
}

} // namespace

void RunSshSession(ProgramParameters& settings, const widestring& applicationVersion)
{
    const std::string target = "Halvane SFTP - " + std::string(ToCodePageString(settings.host, GetACP())) + ":" +
                               std::to_string(settings.port);
    try {
        SetTitle(target + " (connecting)");
        SessionConnector connector(settings.host, settings.port, settings.proxy, GetShutdownEvent().Get());
        // Declared after the connector, so it is destroyed before it; ApplyProxy may have left it
        // a pointer to the connector's password.
        ConnectingSocket socket;
        const int connected = connector.Connect(socket);
        // Result 1 sets exit code 101 and 0 starts the session. Any other value does neither, and
        // the function just restores the title.
        if (connected == 1)
            ProgramResult().SetFirst(ExitConnectionFailed);
        if (connected == 0) {
            SetTitle(target);
            RunConnected(settings, socket, applicationVersion);
        }
    } catch (const std::exception& e) {
        // Catches what connecting or the session let through, so the title is still reset below
        // and the caller sees a normal return.
        Close(std::string("Session terminated by exception: ") + e.what(), MessageError, ExitSessionError);
    } catch (...) {
        Close("Session terminated by unexpected exception.", MessageError, ExitSessionError);
    }
    SetTitle("Halvane SFTP Client");
}
