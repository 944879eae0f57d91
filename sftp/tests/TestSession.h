// The SFTP session object of the tests: the engine with its events recorded in order, the
// session's readiness and end as events to wait on, and the pipe seam that carries it.
#pragma once

#include "sftp/DravoManager3.h"
#include "sftp/SftpConstants.h"
#include "sftp/tests/PipeSeam.h"
#include "testsupport/Files.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SftpTest {

// The session's events in order, with its readiness and end as events to wait on. Shared with
// the test, because a channel whose open failed is deleted by its manager.
class EventLog {
public:
    void Record(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    bool Saw(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    std::string Last()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.empty() ? std::string() : m_events.back();
    }
    KvLib::Event ready{false, true};
    KvLib::Event ended{false, true};

private:
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

class TestSession : public SFTP::DravoManager3 {
public:
    TestSession(SSH::Manager& manager, std::shared_ptr<EventLog> log)
        : SFTP::DravoManager3(manager, SFTP::HighestVersion), m_log(std::move(log))
    {
    }

    // Kept registered after CLOSE both ways, so the tests can still look at it.
    bool ParsePacket() override
    {
        SFTP::DravoManager3::ParsePacket();
        return true;
    }
    void OnSessionReady() override
    {
        Record("ready");
        m_log->ready.Set(true);
    }
    void OnSessionOpening() override { Record("opening"); }
    void OnOpenFailure(const std::string& text) override { End("open failure: " + text); }
    void OnServerEof() override { Record("eof"); }
    // As the session object does: a closed channel ends every request.
    void OnChannelClosed() override
    {
        CloseAll();
        End("closed");
    }
    void OnSubsystemAccepted() override { Record("accepted"); }
    void OnSubsystemRejected() override { End("rejected"); }
    void OnVersionChosen(uint32_t version) override { Record("version " + std::to_string(version)); }
    void OnDataException(const std::string& text) override { End("data exception: " + text); }
    void OnProtocolError(const std::string& text) override { End("protocol error: " + text); }

private:
    void Record(const std::string& event) { m_log->Record(event); }
    void End(const std::string& event)
    {
        Record(event);
        m_log->ended.Set(true);
    }

    std::shared_ptr<EventLog> m_log;
};

// A session over the seam against a child; Ready() waits for the VERSION reply or the end.
class SeamSession {
public:
    explicit SeamSession(const ServerOptions& options)
        : m_log(std::make_shared<EventLog>()),
          m_connection(options, [this](SSH::Manager& manager) { return std::make_unique<TestSession>(manager, m_log); })
    {
    }
    // Not after a refused channel open: the manager has deleted the session then.
    TestSession& Session() { return static_cast<TestSession&>(m_connection.Channel()); }
    TestSession* operator->() { return &Session(); }
    EventLog& Log() { return *m_log; }
    PipeConnection& Connection() { return m_connection; }
    // True when the session became ready; false when it ended first.
    bool Ready();
    // Waits until the session has ended (a protocol error, a close, a refusal).
    void WaitEnded();

private:
    std::shared_ptr<EventLog> m_log;
    PipeConnection m_connection;
};

// Options for sftp-server serving dir (with extra arguments) and for the scripted peer.
ServerOptions SftpServer(const std::string& dir, const std::vector<std::string>& extra = {});
ServerOptions ScriptedPeer(const std::string& dir, const std::vector<std::string>& extra = {});

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Bytes of a pattern that shows shifted or missing blocks.
std::string Pattern(size_t size, unsigned seed = 1);
widestring W(const std::string& utf8);

} // namespace SftpTest
