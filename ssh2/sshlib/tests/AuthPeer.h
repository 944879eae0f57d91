// An authenticator's requests and the server's answers without a server: the client's manager
// writes through its packet encoder into the library's own packet decoder, which collects the
// messages (SSH_MSG_IGNORE left out), and each answer goes straight to the authenticator.
#pragma once

#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/PacketDecoder.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/SessionAuthenticator.h"
#include "ssh2/sshlib/VersionExchange.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace SshTest {

class AuthPeerMessages : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool) override
    {
        m_current.append(reinterpret_cast<const char*>(data), length);
        if (messageEnd) {
            if (m_current.empty() || static_cast<CryptoPP::byte>(m_current[0]) != 2)
                messages.push_back(m_current);
            m_current.clear();
        }
        return 0;
    }
    std::vector<std::string> messages;

private:
    std::string m_current;
};

class AuthPeerManager : public SSH::Manager {
public:
    using SSH::Manager::Manager;
    unsigned int GetMaxWaitObjects() const override { return 4032; }
};

class AuthPeer {
public:
    explicit AuthPeer(SSH::SessionAuthenticator& authenticator)
        : m_client(m_rng, nullptr, 26214400, 10000, -1),
          m_server(m_rng, nullptr, 26214400, 10000, -1),
          m_authenticator(authenticator),
          m_toServer(new CryptoPP::ByteQueue),
          m_manager(m_client, authenticator, new SSH::PacketEncoder(m_client, m_toServer)),
          m_fromClient(new AuthPeerMessages),
          m_serverDecoder(m_server, m_fromClient)
    {
        m_server.SetProtocolSide(SSH::SideServer);
        SSH::SendVersionLine(m_client, m_manager.Output(), SSH::VersionInfo("authtest 1.0", false));
        m_toServer->TransferAllTo(m_serverDecoder);
        m_fromClient->messages.clear();
        m_server.m_receiveState = 1; // binary packets from here on
    }

    // The client's messages since the last call.
    std::vector<std::string> Sent()
    {
        m_toServer->TransferAllTo(m_serverDecoder);
        std::vector<std::string> sent;
        sent.swap(m_fromClient->messages);
        return sent;
    }

    // Hands the answer that write puts out to the authenticator, which must take it.
    void Reply(const std::function<void(CryptoPP::BufferedTransformation&)>& write)
    {
        CryptoPP::ByteQueue message;
        write(message);
        ASSERT_TRUE(m_authenticator.HandleMessage(message));
    }

    SSH::Manager& ManagerOf() { return m_manager; }

private:
    CryptoPP::AutoSeededRandomPool m_rng;
    SSH::Transport m_client;
    SSH::Transport m_server;
    SSH::SessionAuthenticator& m_authenticator;
    CryptoPP::ByteQueue* m_toServer;
    AuthPeerManager m_manager;
    AuthPeerMessages* m_fromClient;
    SSH::PacketDecoder m_serverDecoder;
};

} // namespace SshTest
