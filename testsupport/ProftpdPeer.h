// A throw-away proftpd with its SFTP module, a second SSH and SFTP server beside sshd: its own host
// key and configuration in a temporary directory, listening on 127.0.0.1 only, on a free port, for
// password and publickey logins of the sshd tests' account. It offers SFTP version 4 and ignores the
// text flag of OPEN: a file opened in text mode is read and written at the offsets asked for.
#pragma once

#include <string>
#include <vector>

namespace SshTest {

class ProftpdPeer {
public:
    // Available() is false when the server could not be started; Failure() then says why, with the
    // end of its log.
    ProftpdPeer();
    ~ProftpdPeer();
    ProftpdPeer(const ProftpdPeer&) = delete;
    ProftpdPeer& operator=(const ProftpdPeer&) = delete;

    bool Available() const { return m_port != 0; }
    const std::string& Failure() const { return m_failure; }
    unsigned int Port() const { return m_port; }
    // " -hostKeyMD5=..." for the server's host key.
    std::string TrustHostKey() const;
    // The command line of OpenSSH's client logged in with the account's key and speaking the
    // server's "sftp" subsystem on its standard input and output.
    std::vector<std::string> SftpSubsystemCommand() const;

private:
    void WriteConfiguration(unsigned int port) const;
    bool Start(unsigned int port);
    // Ends the server with its sessions and waits for the listener to end.
    void Stop();

    std::string m_dir;
    unsigned int m_port = 0;
    std::string m_failure;
};

} // namespace SshTest
