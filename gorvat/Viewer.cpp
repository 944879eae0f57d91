// The viewer's set-up, main loop and error handling.
#include "gorvat/Viewer.h"

#include "gorvat/CommandLine.h"
#include "gorvat/ControlEvents.h"
#include "gorvat/OutgoingPackets.h"
#include "gorvat/PacketFields.h"
#include "gorvat/ScreenMirror.h"
#include "gorvat/ShowableText.h"
#include "gorvat/ViewerLink.h"
#include "gorvat/XolErrors.h"

#include "foundation/ConsoleBindings.h"
#include "foundation/ConsoleSize.h"
#include "foundation/KvLibHandle.h"
#include "foundation/OutOfMemoryHandler.h"
#include "foundation/StructuredException.h"
#include "foundation/TextConversion.h"

#include <cstdio>

namespace xol {
namespace {

// Runs the viewer from the argument check to the exit value. RunViewer starts the sockets,
// RunSession builds a ViewerSession and turns exceptions into a message and a code, and Run loops
// until the link ends. A pass reports a changed window size, waits for the network, console input
// or control events, sends what the user did, and then applies received packets to the mirror.
// Outgoing packets go through the link's encoder followed by Flush; m_flushPending carries an
// unfinished flush into the next pass.
constexpr DWORD kLoopWaitMs = 333;
constexpr DWORD kInputRecordsPerRead = 50;
const char kCaption[] = "Gorvat Error";

HANDLE StdHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    // A process without such a handle gets null and a failed call gives INVALID_HANDLE_VALUE, so
    // both are tested.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        throw XolSystemError("GetStdHandle()", GetLastError());
    return handle;
}

// A zero timeout polls the handle without waiting, which tells Run whether this one is ready after
// the shared wait.
bool IsSignalled(HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

// The title in the console output code page, without control characters.
void SetTitle(const std::string& title)
{
    const cpstring ansi(title.c_str(), DWORD(title.size()), GetACP());
    const cpstring shown = ToCodePageString(WithoutControlCharacters(ToWideString(ansi)), GetConsoleOutputCP());
    SetConsoleTitleA(shown.Text());
}

// Gives the console the command line's sizes and title, then returns the port to connect to.
unsigned PrepareConsole(HANDLE output, const ViewerArguments& arguments)
{
    ConsoleSizeSetter(output, arguments.bufferSize, arguments.windowSize);
    SetTitle(arguments.title);
    return arguments.port;
}

class ViewerSession {
public:
    explicit ViewerSession(const ViewerArguments& arguments);
    // Until the peer closes or resets the connection.
    void Run();

private:
    void ReportWindowSize();
    void ReadConsoleInput();
    void OnBufferSize(COORD requested);
    void ApplyPackets();
    void Flush() { m_flushPending = m_link.FlushOutgoing(); }

    // Members are initialized in the order of declaration. The mirror and the link's initializer
    // both use this handle, so it must stay ahead of them.
    KvLib::Handle m_output;
    ScreenMirror m_mirror;
    ViewerLink m_link;
    KvLib::Handle m_input;
    ControlEvents& m_controls = ControlEvents::Instance();
    COORD m_reportedWindow;
    bool m_flushPending = false;
};

// PrepareConsole runs while the link's argument is worked out, so the console has its sizes and
// title before the link is constructed.
ViewerSession::ViewerSession(const ViewerArguments& arguments)
    : m_output(StdHandle(STD_OUTPUT_HANDLE), true),
      m_mirror(m_output.Get()),
      m_link(PrepareConsole(m_output.Get(), arguments)),
      m_input(StdHandle(STD_INPUT_HANDLE), true),
      m_reportedWindow(arguments.windowSize)
{
    m_mirror.ResizeScreens(WORD(arguments.bufferSize.X), WORD(arguments.bufferSize.Y));
    // Lets a first commit of this same size skip the console resize, and gives OnBufferSize a size
    // to go back to before then.
    m_mirror.SetMirrorSize(arguments.bufferSize);
    m_controls.Install();
    // This replaces the whole input mode. Buffer size events are reported, and with processed
    // input off Ctrl+C arrives as a key.
    if (!SetConsoleMode(m_input.Get(), ENABLE_WINDOW_INPUT))
        throw XolSystemError("SetConsoleMode()", GetLastError());
}

void ViewerSession::Run()
{
    CryptoPP::WaitObjectContainer waits;
    for (;;) {
        // Repeated on every pass; the 333 ms limit on the wait keeps this check going while no
        // handle is signalled.
        ReportWindowSize();
        m_link.GetWaitObjects(waits);
        waits.AddHandle(m_input.Get(), CryptoPP::CallStack("main() - console input", nullptr));
        waits.AddHandle(m_controls.Event(), CryptoPP::CallStack("main() - ctrl event", nullptr));
        waits.Wait(kLoopWaitMs);
        // The handles are added afresh on the next pass, so the old ones have to go or the
        // container would keep growing.
        waits.Clear();
        // Finishes what an earlier pass could not send before new packets are added.
        if (m_flushPending)
            Flush();
        m_controls.Drain([this](BYTE event) {
            SendControl(m_link.Encoder(), event);
            Flush();
        });
        if (IsSignalled(m_input.Get()))
            ReadConsoleInput();
        // The result is kept rather than acted on at once, so packets that came in just before the
        // end are still applied.
        const bool ended = m_link.PumpReceived();
        ApplyPackets();
        if (ended)
            return;
    }
}

void ViewerSession::ReportWindowSize()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(m_output.Get(), &info))
        throw XolSystemError("GetConsoleScreenBufferInfo()", GetLastError());
    const COORD window = {SHORT(info.srWindow.Right - info.srWindow.Left), SHORT(info.srWindow.Bottom - info.srWindow.Top)};
    if (window.X == m_reportedWindow.X && window.Y == m_reportedWindow.Y)
        return;
    // Remembered so that the same size is not sent again on the next pass.
    m_reportedWindow = window;
    SendWindowSize(m_link.Encoder(), m_mirror.LastSerial(), WORD(window.X), WORD(window.Y));
    Flush();
}

void ViewerSession::ReadConsoleInput()
{
    // At most 50 records are taken at a time. Further ones stay in the console's queue and keep
    // the input handle signalled, so the next pass goes on with them.
    INPUT_RECORD records[kInputRecordsPerRead];
    DWORD count = 0;
    if (!KvLib::PeekOrReadConsoleInput(true, m_input.Get(), records, kInputRecordsPerRead, &count,
                                       Kernel32Dll::Instance()))
        throw XolSystemError("ReadConsoleInput()", GetLastError());
    for (DWORD i = 0; i < count; ++i) {
        // Records of other kinds, such as mouse or focus events, are dropped.
        if (records[i].EventType == KEY_EVENT) {
            SendKey(m_link.Encoder(), records[i].Event.KeyEvent);
            Flush();
        } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            OnBufferSize(records[i].Event.WindowBufferSizeEvent.dwSize);
        }
    }
}

// The console keeps the mirror's size, and shows the mirror's cells again at once; the peer learns
// what the user asked for.
void ViewerSession::OnBufferSize(COORD requested)
{
    const COORD mirror = m_mirror.MirrorSize();
    // An event with the size the mirror already has asks for nothing, so it is not passed to the
    // peer as a request.
    if (requested.X == mirror.X && requested.Y == mirror.Y)
        return;
    // The size must be back before drawing, because DrawAgain writes the whole committed grid.
    ResizeConsole(m_output.Get(), WORD(mirror.X), WORD(mirror.Y), true);
    m_mirror.DrawAgain();
    SendBufferSize(m_link.Encoder(), requested);
    Flush();
}

void ViewerSession::ApplyPackets()
{
    CryptoPP::BufferedTransformation& packets = m_link.Packets();
    while (packets.AnyMessages()) {
        BYTE type = 0;
        // Takes the type byte off, so the handlers start at their first field. A message without
        // bytes raises XolDecodeError here.
        XolReadByte(packets, type);
        m_mirror.ApplyPacket(type, packets);
        // Drops what the handler left unread, such as the body of an unknown type. The queue moves
        // on to the next message only when the current one is used up.
        packets.Skip();
        packets.GetNextMessage();
    }
}

cpstring Ansi(const char* text) { return cpstring(text, cpstring::UpToZero, GetACP()); }

cpstring ErrorPacketText(const XolErrorPacket& error)
{
    cpstring text = Ansi("Error packet received.");
    const cpstring peerText = TException::NarrowMessage(error);
    // A peer text of "disk full" gives "Error packet received. disk full"; without a text the
    // sentence stands alone.
    if (!peerText.empty()) {
        text += ' ';
        text += peerText;
    }
    return text;
}

// Runs the session; fills `message` and returns the exit value.
int RunSession(char* argv[], cpstring& message)
{
    try {
        InstallOutOfMemoryHandler();
        InstallStructuredExceptionTranslator();
        // Built inside the try block, so failures during set-up are reported like later ones. The
        // session is also destroyed before RunViewer shows its message box.
        ViewerSession session(ReadArguments(argv));
        session.Run();
        return 0;
    } catch (const XolErrorPacket& error) {
        message = ErrorPacketText(error);
        return -1;
    } catch (const std::exception& error) {
        message = Ansi(error.what());
        return -2;
    } catch (...) {
        message = Ansi("Unknown exception caught.");
        return -4;
    }
}

} // namespace

int RunViewer(int argc, char* argv[])
{
    if (argc != kArgumentCount) {
        std::fputs("This program should be called only from within Corrindel.\n", stdout);
        std::fflush(stdout);
        return -1;
    }
    cpstring message = Ansi("");
    // This value is returned if the sockets do not start, the same as for a standard exception in
    // the session.
    int exitValue = -2;
    bool socketsStarted = false;
    try {
        CryptoPP::Socket::StartSockets();
        socketsStarted = true;
    } catch (const std::exception& error) {
        message = Ansi(error.what());
    }
    if (socketsStarted)
        exitValue = RunSession(argv, message);
    // The message may hold text from the peer, so its control characters are blanked before
    // display. A normal end leaves it empty and shows no box.
    if (!message.empty())
        MessageBoxA(nullptr, WithoutControlCharacters(message).Text(), kCaption, MB_ICONERROR | MB_SETFOREGROUND);
    // Runs after RunSession has returned, when the session and its link are gone, and only if the
    // start succeeded. An exception here is swallowed so that the exit value still reaches the
    // caller.
    if (socketsStarted) {
        try {
            CryptoPP::Socket::ShutdownSockets();
        } catch (...) {
        }
    }
    return exitValue;
}

} // namespace xol
