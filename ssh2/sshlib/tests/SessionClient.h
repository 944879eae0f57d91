// A small client over the library for the session tests: password login, a "session" channel
// that runs one command, feeds it bytes and collects its output and exit status, and a loop
// manager that ends the loop with SessionDone once the channel has gone.
#pragma once

#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/DhKexHandler.h"
#include "ssh2/sshlib/ManagerWithLoop.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/osrng.h>

#include <functional>
#include <optional>
#include <string>

namespace SshTest {

// Thrown by the test manager when the exec channel is done.
struct SessionDone {};

// The "password" method only; every failure answer repeats the password.
class PasswordLogin : public SSH::UserAuthHandler {
public:
    PasswordLogin(std::string user, std::string password) : m_user(std::move(user)), m_password(std::move(password)) {}
    void Start() override { SendRequest(); }
    // Handles SSH's answers to an authentication request: 51 is a failure, 52 a success and 53 a
    // banner, which is accepted without any action. Any other number returns false.
    bool HandleMessage(CryptoPP::BufferedTransformation& message) override
    {
        CryptoPP::byte number = 0;
        SSH::ReadByte(message, number);
        // The rest of the message, such as the method list of a failure, is dropped unread because
        // the number alone decides what happens.
        message.Skip(message.MaxRetrievable());
        if (number == 52)
            m_authenticated = true;
        else if (number == 51) {
            ++failures;
            SendRequest();
        }
        return number >= 51 && number <= 53;
    }
    int failures = 0;

private:
    // The field order is fixed by the SSH authentication protocol: user, service, method, then the
    // method's own fields. The false says that this is not a password change, so a single password
    // follows.
    void SendRequest()
    {
        CryptoPP::BufferedTransformation& out = m_manager->Output();
        SSH::WriteByte(out, 50);
        SSH::WriteString(out, m_user);
        SSH::WriteString(out, "ssh-connection");
        SSH::WriteString(out, "password");
        SSH::WriteBoolean(out, false);
        SSH::WriteString(out, m_password);
        out.MessageEnd();
    }
    std::string m_user;
    std::string m_password;
};

// Receives ordinary data into out and extended data into err.
class OutputCollector : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    // Returning 0 tells Crypto++ that no bytes were left unprocessed.
    size_t Put2(const CryptoPP::byte* data, size_t length, int, bool) override
    {
        out.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    // Crypto++'s default channel has an empty name, so data under any other name counts as
    // extended.
    size_t ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd,
                       bool blocking) override
    {
        if (channel.empty())
            return Put2(data, length, messageEnd, blocking);
        err.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    std::string out;
    std::string err;
};

struct ExecResult {
    std::string out;
    std::string err;
    // Stays empty when no exit-status request arrives, which keeps that case apart from a command
    // that ended with 0.
    std::optional<uint32_t> exitStatus;
};

// Once opened, the channel requests the command; a successful reply lets ProduceOutput send the
// input and then the end of data. Output gathers in the collector and reaches the caller through
// ParsePacket. The result is held by reference and must outlive its use by the channel.
class ExecChannel : public SSH::Channel {
public:
    ExecChannel(SSH::Manager& manager, std::string command, std::string input, ExecResult& result)
        : SSH::Channel(manager, "session", true, 16384, 35840, 35840, 1.0),
          m_command(std::move(command)),
          m_input(std::move(input)),
          m_result(result)
    {
    }
    void OnChannelOpened(SSH::Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&) override
    {
        SSH::WriteString(BeginRequest("exec", true), m_command);
        ManagerOf().Output().MessageEnd();
    }
    // After a refusal m_started stays false, so neither input nor end of data is sent.
    void OnRequestReply(SSH::Manager&, bool success) override { m_started = success; }
    bool OnRequest(SSH::Manager&, const std::string& type, bool, CryptoPP::BufferedTransformation& reader,
                   CryptoPP::BufferedTransformation&) override
    {
        if (type != "exit-status")
            return false;
        uint32_t status = 0;
        SSH::ReadUint32(reader, status);
        m_result.exitStatus = status;
        return true;
    }
    CryptoPP::BufferedTransformation& GetReceiveTarget() override { return m_collector; }
    void OnReceiveException(const std::exception*) override {}
    bool ParsePacket() override
    {
        // Both texts are assigned whole, not appended, so repeated calls cannot duplicate output.
        m_result.out = m_collector.out;
        m_result.err = m_collector.err;
        return false;
    }
    void ProduceOutput(uint32_t room) override
    {
        if (!m_started)
            return;
        // Sends at most the room offered. With 40000 bytes of input and room for 32768, the first
        // call sends 32768 and the next the remaining 7232, followed by the end mark. Empty input
        // gets its end mark on the first call after the start.
        const size_t n = std::min<size_t>(room, m_input.size() - m_sent);
        ChannelPut2("", reinterpret_cast<const CryptoPP::byte*>(m_input.data() + m_sent), n, 0, true);
        m_sent += n;
        if (m_sent == m_input.size() && !m_eofSent) {
            ChannelPut2("", nullptr, 0, 1, true);
            m_eofSent = true;
        }
    }
    // Input left to send wakes the loop, as a send-buffer event would.
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool outputFull,
                        const CryptoPP::CallStack& callStack) override
    {
        // Waking while the output is full would spin the loop without progress. The test is on the
        // end mark rather than on remaining bytes, so that empty input still gets its pass through
        // ProduceOutput.
        if (m_started && !outputFull && !m_eofSent)
            container.SetNoWait(callStack);
    }

private:
    std::string m_command;
    std::string m_input;
    size_t m_sent = 0;
    bool m_started = false;
    bool m_eofSent = false;
    ExecResult& m_result;
    OutputCollector m_collector;
};

// Accepts every host key, and records how often it was asked and the last algorithm for tests to
// check.
class AcceptingHostKeys : public SSH::HostKeyHandler {
public:
    bool CheckHostKey(const CryptoPP::SecByteBlock&, const std::string& algorithm) override
    {
        ++asked;
        seenAlgorithm = algorithm;
        return true;
    }
    int asked = 0;
    std::string seenAlgorithm;
};

// Opens the exec channel once the user is logged in and ends the loop when it has gone.
class ExecManager : public SSH::ManagerWithLoop {
public:
    ExecManager(SSH::Transport& transport, SSH::UserAuthHandler& login, std::string command, std::string input)
        : SSH::ManagerWithLoop(transport, login), m_command(std::move(command)), m_input(std::move(input))
    {
    }
    void OnSessionReady() override
    {
        if (m_opened)
            return;
        // Set before the channel is added, so a repeated or nested call cannot open a second one.
        m_opened = true;
        const uint32_t id = AddChannel(std::make_unique<ExecChannel>(*this, m_command, m_input, result));
        // The manager has taken ownership of the channel by now, so it is looked up again by its
        // id.
        OpenChannel(*FindChannel(id));
    }
    void AfterChannelPass() override
    {
        // Before login there are no channels either; without m_opened the loop would end on its
        // first pass.
        if (m_opened && ChannelCount() == 0)
            throw SessionDone();
    }
    // The count is a running total handed in by the caller, so it replaces the old value.
    void OnKexCompleted(int count, int) override { exchanges = count; }
    void OnInactivity() override { ++keepAlives; }
    ExecResult result;
    int exchanges = 0;
    int keepAlives = 0;

private:
    std::string m_command;
    std::string m_input;
    bool m_opened = false;
};

} // namespace SshTest
