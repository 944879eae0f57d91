// The session's SFTP channel until the command interpreter takes it over: opens the "sftp"
// subsystem and negotiates the version; once the session is ready it ends the run as the end of
// an empty command list does (a user shutdown), and any failure to get there ends it as a
// failure shutdown.
#pragma once

#include "sftp/DravoManager3.h"

class SftpChannel : public SFTP::DravoManager3 {
public:
    explicit SftpChannel(SSH::Manager& manager);

    void OnSessionReady() override;
    void OnOpenFailure(const std::string& text) override { Fail(text); }
    void OnChannelClosed() override;
    void OnSubsystemRejected() override { Fail("The server refused the SFTP subsystem."); }
    void OnDataException(const std::string& text) override { Fail(text); }
    void OnProtocolError(const std::string& text) override { Fail(text); }

private:
    void Fail(const std::string& text);
    bool m_ready = false;
};
