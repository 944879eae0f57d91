#include "zerrit/tests/Peers.h"

#include "testsupport/ListeningProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <fstream>

namespace zerrit::test {
namespace {

int FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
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
    if (!m_process->waitForStarted(60000))
        return false;
    // Its own listener, while it runs: one that cannot bind a port another process took first ends.
    QElapsedTimer waited;
    waited.start();
    while (m_process->state() == QProcess::Running && waited.elapsed() < 120000) {
        if (testsupport::ProcessListens(static_cast<pid_t>(m_process->processId()), m_port))
            return true;
        m_process->waitForFinished(25);
    }
    return false;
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
        if (Start("tinyproxy", {"-d", "-c", QString::fromStdString(config)}))
            return;
    }
}

} // namespace zerrit::test
