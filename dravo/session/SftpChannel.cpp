/*
 * Turns the channel's events into one of two program-wide shutdown signals, with an error line
 * before the failure one.
 */
#include "dravo/session/SftpChannel.h"

#include "dravo/ShutdownEvents.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/console/UiConsole.h"
#include "dravo/session/SessionText.h"
#include "sftp/SftpConstants.h"

SftpChannel::SftpChannel(SSH::Manager& manager) : SFTP::DravoManager3(manager, SFTP::HighestVersion) {}

void SftpChannel::OnSessionReady()
{
    // Set before signalling, so that a later close is not reported as a failure.
    m_ready = true;
    SignalUserShutdown();
}

void SftpChannel::OnChannelClosed()
{
    CloseAll();
    if (!m_ready)
        Fail("The server closed the SFTP channel.");
}

void SftpChannel::Fail(const std::string& text)
{
    PrintMessage(ServerText(text), MessageError);
    SignalFailureShutdown();
}
