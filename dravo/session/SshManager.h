// The connection manager of dravo's SSH session: the loop manager with the session's event lines
// (server version, key exchanges, negotiated algorithms), the two program-wide shutdown events as
// wait objects that end the loop, and the SFTP session (with the command interpreter as its front
// end) opened once the user is authenticated.
#pragma once

#include "dravo/console/Console.h"
#include "sftp/SessionFrontEnd.h"
#include "ssh2/sshlib/ManagerWithLoop.h"

#include <cstdint>
#include <string>

class ProgramParameters;

// The session-event reports, each output hook before the event that uses it.
class SessionEventReports : public SSH::ManagerWithLoop {
public:
    using SSH::ManagerWithLoop::ManagerWithLoop;

    virtual void OutServerVersion(const widestring& text) { m_console.WriteMessage(text, MessageInfo); }
    virtual void OnServerVersion(const SSH::VersionInfo& versionInfo);
    virtual void OutKexStarting(const widestring& text, bool warn);
    virtual void OnKexStarting(uint32_t number, int initiation);
    virtual void OutKexCompleted(const widestring& text, bool warn);
    virtual void OnKexCompleted(uint32_t number, int initiation);
    virtual void OutAlgorithms(const widestring& text, bool changed);
    void ReportAlgorithms();

    void OnReceiveStateChanged(int state) override;
    void OnKexStarted(int number, int initiation) override { OnKexStarting(static_cast<uint32_t>(number), initiation); }
    void OnKexCompleted(int number, int initiation) override;

protected:
    Console m_console;
    std::string m_lastAlgorithms;
};

class SshManager : public SessionEventReports {
public:
    // The front end must outlive the manager, whose channels use it until they are destroyed.
    SshManager(ProgramParameters& settings, SSH::Transport& transport, SSH::UserAuthHandler& authenticator,
               SessionFrontEnd& frontEnd);

    unsigned int GetMaxConnectionWaitObjectCount() const override { return 2; }
    void GetConnectionWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack) override;
    void CheckConnectionWaitObjects() override;
    void OnSessionReady() override;

    bool m_sessionCreated = false;
    ProgramParameters* m_settings;
    SessionFrontEnd& m_frontEnd;
};
