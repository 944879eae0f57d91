// A small client over the library for the session tests: the authenticator, a "session" channel
// that runs one command, feeds it bytes and collects its output and exit status, and a loop
// manager that ends the loop with SessionDone once the channel has gone.
#pragma once

#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/ClientSspiKexHandler.h"
#include "ssh2/sshlib/DhKexHandler.h"
#include "ssh2/sshlib/ManagerWithLoop.h"
#include "ssh2/sshlib/NameList.h"
#include "ssh2/sshlib/SessionAuthenticator.h"
#include "testsupport/SshdPeer.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/osrng.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace SshTest {

// Thrown by the test manager when the exec channel is done.
struct SessionDone {};

// A keyboard-interactive method answering each prompt of the pending info request with `answer`;
// none while no request is pending.
inline SSH::UserAuthMethodPtr AnswerInfoRequest(const ClientLib::UiAuthenticator& authenticator,
                                                const std::string& answer)
{
    const ClientLib::UiAuthenticator::KbdiInfoRequest* request = authenticator.PendingInfoRequest();
    if (!request)
        return nullptr;
    auto method = std::make_shared<SSH::UserAuthMethodKbdi>();
    method->responsesReady = true;
    method->responses.assign(request->prompts.size(), SSH::SecretText(answer));
    return method;
}

// The session authenticator with its event lines kept and, once the configured methods are used
// up, one answer to each pending keyboard-interactive request.
class TestAuthenticator : public SSH::SessionAuthenticator {
public:
    TestAuthenticator(std::vector<SSH::UserAuthMethodPtr> methods, std::string kbdiAnswer = "",
                      SSH::UiAuthSettings settings = {})
        : SSH::SessionAuthenticator("localhost", 22, kSshdUser, std::move(methods), settings),
          m_kbdiAnswer(std::move(kbdiAnswer))
    {
    }
    bool Saw(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    bool SawStarting(const std::string& prefix) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& event) { return event.rfind(prefix, 0) == 0; });
    }
    // The event lines, one a line, for failure messages.
    std::string Events() const
    {
        std::string all;
        for (const std::string& line : events)
            all += line + "\n";
        return all;
    }
    std::vector<std::string> events;
    size_t succeededMethods = 0;
    int queries = 0;

protected:
    void Emit(int, const std::string& text) override { events.push_back(text); }
    SSH::UserAuthMethodPtr QueryMethod() override
    {
        ++queries;
        return AnswerInfoRequest(*this, m_kbdiAnswer);
    }
    void OnAuthenticated(const std::vector<SSH::UserAuthMethodPtr>& methods) override
    {
        succeededMethods = methods.size();
    }

private:
    std::string m_kbdiAnswer;
};

inline SSH::UserAuthMethodPtr PasswordMethod(const std::string& password)
{
    auto method = std::make_shared<SSH::UserAuthMethodPassword>();
    method->password = SSH::SecretText(password);
    return method;
}

// Receives ordinary data into out and extended data into err.
class OutputCollector : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    size_t Put2(const CryptoPP::byte* data, size_t length, int, bool) override
    {
        out.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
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
    std::optional<uint32_t> exitStatus;
};

class ExecChannel : public SSH::Channel {
public:
    // The input is sent `repeat` times over.
    ExecChannel(SSH::Manager& manager, std::string command, std::string input, ExecResult& result,
                std::function<void()> onFirstOutput = {}, size_t repeat = 1)
        : SSH::Channel(manager, "session", true, 16384, 35840, 35840, 1.0),
          m_command(std::move(command)),
          m_input(std::move(input)),
          m_repeat(repeat),
          m_result(result),
          m_onFirstOutput(std::move(onFirstOutput))
    {
    }
    void OnChannelOpened(SSH::Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&) override
    {
        SSH::WriteString(BeginRequest("exec", true), m_command);
        ManagerOf().Output().MessageEnd();
    }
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
        const bool first = m_result.out.empty() && m_result.err.empty();
        m_result.out = m_collector.out;
        m_result.err = m_collector.err;
        if (first && m_onFirstOutput && !(m_result.out.empty() && m_result.err.empty()))
            m_onFirstOutput();
        return false;
    }
    void ProduceOutput(uint32_t room) override
    {
        if (!m_started)
            return;
        const size_t total = m_input.size() * m_repeat;
        while (room > 0 && m_sent < total) {
            const size_t offset = m_sent % m_input.size();
            const size_t n = std::min<size_t>(room, std::min(total - m_sent, m_input.size() - offset));
            ChannelPut2("", reinterpret_cast<const CryptoPP::byte*>(m_input.data() + offset), n, 0, true);
            m_sent += n;
            room -= static_cast<uint32_t>(n);
        }
        if (m_sent == total && !m_eofSent) {
            ChannelPut2("", nullptr, 0, 1, true);
            m_eofSent = true;
        }
    }
    // Input left to send wakes the loop, as a send-buffer event would.
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool outputFull,
                        const CryptoPP::CallStack& callStack) override
    {
        if (m_started && !outputFull && !m_eofSent)
            container.SetNoWait(callStack);
    }

private:
    std::string m_command;
    std::string m_input;
    size_t m_repeat;
    size_t m_sent = 0;
    bool m_started = false;
    bool m_eofSent = false;
    ExecResult& m_result;
    std::function<void()> m_onFirstOutput;
    OutputCollector m_collector;
};

class AcceptingHostKeys : public SSH::HostKeyHandler {
public:
    bool CheckHostKey(const CryptoPP::SecByteBlock&, const std::string& algorithm, bool reexchange) override
    {
        ++asked;
        askedAsReexchange = reexchange;
        seenAlgorithm = algorithm;
        return true;
    }
    int asked = 0;
    bool askedAsReexchange = false;
    std::string seenAlgorithm;
};

// The server's SSH_MSG_KEXGSS_ERROR reports, one line each.
class KexFailures : public SSH::GssKexFailureReporter {
public:
    void OnKexFailure(uint32_t majorStatus, uint32_t minorStatus, const std::string& message,
                      const std::string& language) override
    {
        reports.push_back(std::to_string(majorStatus) + "/" + std::to_string(minorStatus) + " " + message + " [" +
                          language + "]");
    }
    std::vector<std::string> reports;
};

// Opens the exec channel once the user is logged in and ends the loop when it has gone.
class ExecManager : public SSH::ManagerWithLoop {
public:
    ExecManager(SSH::Transport& transport, SSH::UserAuthHandler& login, std::string command, std::string input,
                size_t repeat = 1)
        : SSH::ManagerWithLoop(transport, login),
          m_command(std::move(command)),
          m_input(std::move(input)),
          m_repeat(repeat)
    {
    }
    void OnSessionReady() override
    {
        if (m_opened)
            return;
        m_opened = true;
        const uint32_t id =
            AddChannel(std::make_unique<ExecChannel>(*this, m_command, m_input, result, onFirstOutput, m_repeat));
        OpenChannel(*FindChannel(id));
    }
    void AfterChannelPass() override
    {
        if ((m_opened && ChannelCount() == 0) || (doneWhen && doneWhen()))
            throw SessionDone();
    }
    void OnKexCompleted(int count, int) override
    {
        exchanges = count;
        if (afterKex)
            afterKex(count);
    }
    std::function<void(int)> afterKex;
    // Ends the loop as done, once the session is up, when it returns true.
    std::function<bool()> doneWhen;
    // Called on the loop's thread when the command's first output has arrived.
    std::function<void()> onFirstOutput;
    void OnInactivity() override { ++keepAlives; }
    ExecResult result;
    int exchanges = 0;
    int keepAlives = 0;

private:
    std::string m_command;
    std::string m_input;
    size_t m_repeat;
    bool m_opened = false;
};

struct Algorithms {
    const char* kex;
    const char* hostKey;
    const char* cipher;
    const char* mac;
    // GSS-API methods offered before the Diffie-Hellman ones, as far as the handler's probe allows;
    // null: the GSS-API handler is not registered.
    const char* gssKex = nullptr;
    bool gssDelegation = false;
};

inline constexpr Algorithms kDefaultAlgorithms = {"diffie-hellman-group14-sha1", "ssh-rsa", "aes128-cbc", "hmac-sha1"};

// How the loop ended; TimedOut: not within the session's limit.
enum class Ending { Done, NotResponding, RemoteDisconnect, CauseToDisconnect, TimedOut, Other };

inline void PrintTo(Ending ending, std::ostream* out)
{
    static const char* const names[] = {"Done", "NotResponding", "RemoteDisconnect", "CauseToDisconnect", "TimedOut",
                                        "Other"};
    *out << names[static_cast<int>(ending)];
}

// Calls the action on a thread of its own unless stopped within the limit.
class Watchdog {
public:
    Watchdog(unsigned int seconds, std::function<void()> action)
        : m_thread([this, seconds, action = std::move(action)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopped; })) {
                  m_fired = true;
                  action();
              }
          })
    {
    }
    ~Watchdog() { Stop(); }
    // True when the action was called.
    bool Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_fired = false;
    std::thread m_thread;
};

// One connection to a test sshd that logs in with the methods and runs the command.
class Session {
public:
    Session(unsigned int port, const Algorithms& algorithms, std::string command,
            std::vector<SSH::UserAuthMethodPtr> methods, std::string input = "", std::string kbdiAnswer = "",
            SSH::UiAuthSettings settings = {})
        : authenticator(std::move(methods), std::move(kbdiAnswer), settings),
          m_port(port),
          m_transport(m_rng, nullptr, 26214400, 10000, -1),
          m_kex(hostKeys),
          m_gssKex("localhost", algorithms.gssDelegation, hostKeys, kexFailures),
          manager(m_transport, authenticator, std::move(command), std::move(input))
    {
        if (algorithms.gssKex) {
            m_gssKex.m_algorithmNames = SSH::NameListIntersect(m_gssKex.AlgorithmNames(), algorithms.gssKex);
            authenticator.Attach(m_gssKex);
            m_transport.AddKexHandler(m_gssKex);
        }
        m_kex.m_algorithmNames = algorithms.kex;
        m_transport.AddKexHandler(m_kex);
        m_transport.SetHostKeyAlgorithms(algorithms.hostKey);
        m_transport.SetEncryptionAlgorithms(algorithms.cipher);
        m_transport.SetMacAlgorithms(algorithms.mac);
        m_transport.SetCompressionAlgorithms("none");
    }

    // onceStarted runs on a thread of its own as soon as the command has written something.
    Ending Run(const std::function<void()>& onceStarted = {})
    {
        CryptoPP::Socket::StartSockets();
        CryptoPP::SocketSource source;
        source.Create();
        source.Connect("127.0.0.1", m_port);
        CryptoPP::SocketSink sink(source.GetSocket());
        std::thread helper;
        if (onceStarted)
            manager.onFirstOutput = [&] { helper = std::thread(onceStarted); };
        Watchdog watchdog(limitSeconds, [&source] { source.ShutDown(SD_BOTH); });
        Ending ending = Ending::Other;
        try {
            manager.DoLoop(source, sink, SSH::VersionInfo("sshlibtest 1.0", false));
        } catch (const SessionDone&) {
            ending = Ending::Done;
        } catch (const SSH::RemoteNotResponding&) {
            ending = Ending::NotResponding;
        } catch (const SSH::RemoteDisconnect&) {
            ending = Ending::RemoteDisconnect;
        } catch (const SSH::CauseToDisconnect& e) {
            cause = e.Description();
            reason = e.ReasonCode();
            ending = Ending::CauseToDisconnect;
        } catch (const std::exception& e) {
            cause = e.what();
        }
        if (helper.joinable())
            helper.join();
        manager.onFirstOutput = nullptr;
        if (watchdog.Stop()) {
            cause = "the session did not end within " + std::to_string(limitSeconds) + " s (" + cause + ")";
            ending = Ending::TimedOut;
        }
        return ending;
    }

    // Run's limit: past it the connection is shut down and Run returns TimedOut.
    unsigned int limitSeconds = 180;

    SSH::Transport& TransportState() { return m_transport; }
    SSH::ClientSspiKexHandler& GssKex() { return m_gssKex; }

    AcceptingHostKeys hostKeys;
    KexFailures kexFailures;
    TestAuthenticator authenticator;
    std::string cause;
    uint32_t reason = 0;

private:
    unsigned int m_port;
    CryptoPP::AutoSeededRandomPool m_rng;
    SSH::Transport m_transport;
    SSH::DhKexHandler m_kex;
    SSH::ClientSspiKexHandler m_gssKex;

public:
    ExecManager manager;
};

} // namespace SshTest
