#include "zerrit/tests/Peers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <fstream>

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

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    return m_process->waitForStarted(60000) && Listening(m_port);
}

// Serves the folder on a port of its own choice, which it prints first. Files named *.utf8 and *.latin1 go
// out as HTML with that charset in their Content-Type.
constexpr const char* kHttpServerScript =
    "import functools, http.server, sys\n"
    "types = http.server.SimpleHTTPRequestHandler.extensions_map\n"
    "types['.utf8'] = 'text/html; charset=UTF-8'\n"
    "types['.latin1'] = 'text/html; charset=ISO-8859-1'\n"
    "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
    "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
    "print(server.server_address[1], flush=True)\n"
    "server.serve_forever()\n";

HttpServer::HttpServer(const std::string& folder)
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start("python3", {"-c", kHttpServerScript, QString::fromStdString(folder)});
    // A loaded machine can take many seconds to start the interpreter: wait for the whole first line.
    QElapsedTimer waited;
    waited.start();
    if (!m_process->waitForStarted(60000))
        return;
    while (!m_process->canReadLine() && waited.elapsed() < 60000)
        m_process->waitForReadyRead(1000);
    if (m_process->canReadLine())
        m_port = QString(m_process->readLine()).trimmed().toInt();
}

bool HttpServer::Running() const
{
    return Peer::Running() && m_port != 0;
}

std::string HttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

AuthProxy::AuthProxy(const std::string& folder, const std::string& user, const std::string& password)
{
    // tinyproxy drops to nobody, who must be able to write its log there.
    if (QProcess::execute("chown", {"nobody:nogroup", QString::fromStdString(folder)}) != 0)
        return;
    const std::string config = folder + "/tinyproxy.conf";
    // Another process may take the chosen port first: tinyproxy then exits, and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = FreePort();
        std::ofstream(config) << "User nobody\nGroup nogroup\nPort " << m_port << "\nListen 127.0.0.1\nTimeout 30\n"
                              << "LogFile \"" << folder << "/tinyproxy.log\"\nLogLevel Info\nMaxClients 10\n"
                              << "Allow 127.0.0.1\nBasicAuth " << user << " " << password << "\n";
        if (Start("tinyproxy", {"-d", "-c", QString::fromStdString(config)}) && !m_process->waitForFinished(200))
            return;
    }
}

} // namespace zerrit::test
