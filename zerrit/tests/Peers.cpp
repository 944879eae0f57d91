#include "zerrit/tests/Peers.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zerrit::test {
namespace {

int FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Waits until something accepts connections on the port.
bool Listening(int port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (socket.waitForConnected(1000))
            return true;
        QThread::msleep(25);
    }
    return false;
}

} // namespace

// The font library keeps a cache that the leak checker of sanitized builds reports at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zerrit_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

Peer::~Peer()
{
    if (Running()) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(3000);
    }
}

bool Peer::Start(const QString& program, const QStringList& arguments)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, arguments);
    return m_process->waitForStarted(5000) && Listening(m_port);
}

HttpServer::HttpServer(const std::string& folder)
{
    m_port = FreePort();
    Start("python3", {"-m", "http.server", QString::number(m_port), "--bind", "127.0.0.1", "--directory",
                      QString::fromStdString(folder)});
}

std::string HttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

AuthProxy::AuthProxy(const std::string& folder, const std::string& user, const std::string& password)
{
    m_port = FreePort();
    const std::string config = folder + "/tinyproxy.conf";
    std::ofstream(config) << "User nobody\nGroup nogroup\nPort " << m_port << "\nListen 127.0.0.1\nTimeout 30\n"
                          << "LogFile \"" << folder << "/tinyproxy.log\"\nLogLevel Info\nMaxClients 10\n"
                          << "Allow 127.0.0.1\nBasicAuth " << user << " " << password << "\n";
    // tinyproxy drops to nobody, who must be able to write its log there.
    if (::chown(folder.c_str(), 65534, 65534) != 0)
        return;
    Start("tinyproxy", {"-d", "-c", QString::fromStdString(config)});
}

} // namespace zerrit::test
