// Real peers for the fetch tests: a static HTTP server and a proxy with basic authentication, both on
// 127.0.0.1 with ports chosen at run time, started from a temporary folder and stopped with the object.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <memory>
#include <string>

namespace zerrit::test {

// A Qt application for the whole test binary (offscreen unless a platform is set).
void EnsureApplication();

class Peer {
public:
    ~Peer();
    bool Running() const { return m_process && m_process->state() == QProcess::Running; }
    int Port() const { return m_port; }

protected:
    bool Start(const QString& program, const QStringList& arguments);
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// python3 -m http.server over `folder`.
class HttpServer : public Peer {
public:
    explicit HttpServer(const std::string& folder);
    // Started and listening on the port it printed.
    bool Running() const;
    std::string Url(const std::string& path) const;
};

// tinyproxy requiring the given user and password.
class AuthProxy : public Peer {
public:
    AuthProxy(const std::string& folder, const std::string& user, const std::string& password);
};

} // namespace zerrit::test
