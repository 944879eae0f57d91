// The program's set-up, main loop and error handling. Data flows
//   in:  socket source -> DeMultiplexer -> ChannelSwitch ("" and 00 00 00 01) -> TerminalInputSink
//   out: TerminalEmulator -> Multiplexer -> socket sink (16384 bytes buffered at most)
#include "WembicProgram.h"

#include "wembic/AsyncBeeper.h"
#include "wembic/CommandLine.h"
#include "wembic/DeMultiplexer.h"
#include "wembic/Multiplexer.h"
#include "wembic/QlrException.h"
#include "wembic/TerminalEmulator.h"
#include "wembic/TerminalInputSink.h"

#include "foundation/ConsoleSize.h"
#include "foundation/KvLibHandle.h"
#include "foundation/OutOfMemoryHandler.h"
#include "foundation/PlainConnectingSocket.h"
#include "foundation/StructuredException.h"
#include "foundation/SystemErrorText.h"

#include <crypto++/channels.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace qlr {
namespace {

constexpr DWORD kLoopWaitMs = 333;
constexpr CryptoPP::lword kPumpLimit = 512;
constexpr size_t kSinkBufferSize = 16384;
constexpr DWORD kLoopback = 0x7F000001;
constexpr int kTitleErrorSeconds = 15;
const char kCaption[] = "Lantry Error";

// Connects to 127.0.0.1 on `port`, waiting as long as the attempt takes; SocketError 9 on failure.
void Connect(PlainConnectingSocket& socket, unsigned port)
{
    socket.m_target.SetIP4(kLoopback, port);
    for (bool over = socket.StartConnect(); !over; over = socket.Advance()) {
        CryptoPP::WaitObjectContainer waits;
        socket.GetWaitObjects(waits, CryptoPP::CallStack("main() - connecting", nullptr));
        waits.Wait(INFINITE);
    }
    if (socket.m_state != PlainConnectingSocket::CS_CONNECTED)
        throw SocketError(9, SystemErrorText(socket.m_errorCode).Text());
    const char noDelay = 1;
    setsockopt(socket.m_source.GetSocket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, 1);
    socket.m_sink.SetMaxBufferSize(kSinkBufferSize);
    socket.m_sink.SetAutoFlushBound(kSinkBufferSize);
}

KvLib::Handle StandardOutput()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr)
        throw TEmException(6, "main0", int(GetLastError()));
    return KvLib::Handle(output, true);
}

// The sizes asked for, made to fit a console smaller than them: the window no larger than the
// largest one, and the buffer no wider, since its columns beyond the window could not be seen.
void FitLargestWindow(HANDLE output, COORD& buffer, COORD& window)
{
    const COORD largest = GetLargestConsoleWindowSize(output);
    if (largest.X <= 0 || largest.Y <= 0)
        return; // not known: the sizes are set as asked, and fail if they do not fit
    window = {std::min(window.X, largest.X), std::min(window.Y, largest.Y)};
    buffer.X = std::min(buffer.X, largest.X);
}

// The beeper's thread runs while this lives.
struct BeeperRun {
    BeeperRun() { StartAsyncBeeper(); }
    ~BeeperRun() { StopAsyncBeeper(); }
    BeeperRun(const BeeperRun&) = delete;
    BeeperRun& operator=(const BeeperRun&) = delete;
};

// One connection. It ends in this order: the source with the framing and the switch, the sink,
// the emulator, the beeper, the standard output handle, the socket.
class Session {
public:
    explicit Session(char* argv[]);
    ~Session() { m_socket.m_source.Detach(); }
    void Run();

private:
    bool Pump();

    PlainConnectingSocket m_socket;
    KvLib::Handle m_output;
    std::unique_ptr<BeeperRun> m_beeper;
    std::unique_ptr<TerminalEmulator> m_emulator;
    std::unique_ptr<TerminalInputSink> m_sink;
};

Session::Session(char* argv[]) : m_output(StandardOutput())
{
    const COORD askedBuffer{ParseSizeArgument(argv[4]), ParseSizeArgument(argv[5])};
    const COORD askedWindow{ParseSizeArgument(argv[6]), ParseSizeArgument(argv[7])};
    COORD buffer = askedBuffer, window = askedWindow;
    FitLargestWindow(m_output.Get(), buffer, window);
    ConsoleSizeSetter(m_output.Get(), buffer, window);
    m_beeper = std::make_unique<BeeperRun>();
    const std::string path = argv[2];
    const std::string title = argv[3];
    Connect(m_socket, ParsePortArgument(argv[1], PortRange{1, 65535, 0}));
    m_emulator = std::make_unique<TerminalEmulator>(path, title, new Multiplexer(new CryptoPP::Redirector(m_socket.m_sink)));
    m_sink = std::make_unique<TerminalInputSink>(*m_emulator, std::make_unique<InstructionResolver>(path));
    m_emulator->SetInputSink(m_sink.get());
    if (m_emulator->Columns() != askedBuffer.X || m_emulator->Rows() != askedWindow.Y)
        m_emulator->SendWindowChange(); // the peer knows the sizes asked for
    auto* routes = new CryptoPP::ChannelSwitch;
    routes->AddRoute(CryptoPP::DEFAULT_CHANNEL, *m_sink, CryptoPP::DEFAULT_CHANNEL);
    routes->AddRoute(std::string("\0\0\0\1", 4), *m_sink, CryptoPP::DEFAULT_CHANNEL);
    auto* framing = new DeMultiplexer(routes);
    framing->IsolatedInitialize(CryptoPP::g_nullNameValuePairs);
    m_socket.m_source.Detach(framing);
}

// Passes at most kPumpLimit received bytes on; true when the connection is over.
bool Session::Pump()
{
    try {
        CryptoPP::lword bytes = kPumpLimit;
        m_socket.m_source.GeneralPump2(bytes, true, 0);
    } catch (const CryptoPP::Socket::Err& error) {
        if (error.GetErrorCode() == WSAECONNRESET)
            return true;
    }
    return m_socket.m_source.SourceExhausted();
}

void Session::Run()
{
    CryptoPP::WaitObjectContainer waits;
    for (;;) {
        m_emulator->CheckTerminal();
        waits.Clear();
        m_socket.m_source.GetWaitObjects(waits, CryptoPP::CallStack("main() - source", nullptr));
        m_emulator->GetWaitObjects(waits, CryptoPP::CallStack("main() - emulator", nullptr));
        waits.Wait(kLoopWaitMs);
        if (m_emulator->FlushPending())
            m_emulator->FlushAttachment();
        m_emulator->RestoreTitleAfter(kTitleErrorSeconds);
        if (Pump())
            return;
        m_emulator->SendInput();
    }
}

// Runs the connection; fills `message` and returns the exit value.
int RunSession(char* argv[], std::string& message)
{
    try {
        InstallStructuredExceptionTranslator();
        InstallOutOfMemoryHandler();
        CryptoPP::Socket::StartSockets();
        Session session(argv);
        session.Run();
        return 0;
    } catch (const std::exception& error) {
        message = error.what();
        if (!message.empty() && message.back() != '.')
            message += '.';
        return -2;
    } catch (...) {
        message = "Unknown exception caught.";
        return -4;
    }
}

} // namespace

int RunWembic(int argc, char* argv[])
{
    if (argc != kArgumentCount) {
        std::printf("%dThis program should be called only from within Corrindel.\n", argc);
        std::fflush(stdout);
        return -1;
    }
    std::string message;
    const int result = RunSession(argv, message);
    if (!message.empty())
        MessageBoxA(nullptr, message.c_str(), kCaption, MB_ICONSTOP | MB_SETFOREGROUND);
    try {
        CryptoPP::Socket::ShutdownSockets();
    } catch (...) {
    }
    return result;
}

} // namespace qlr
