// A test-only console program for the terminal tests: it reports what the console layer gives it
// and draws known screens. Modes (first argument):
//   keys   prints one line per input record until 'q'; Ctrl+C reaches a control handler
//   screen an 80 x 300 buffer filled with numbered, coloured rows, scrolled and windowed
//   bytes  writes fixed bytes to standard output (a file or pipe keeps them byte for byte)
//   crash  hides the cursor and draws a line, then after a key dies of the signal named by the
//          second argument (abort, segv); "translated" makes the fault an exception that the probe
//          catches and reports, and goes on until another key
//   lines  writes a row of exactly 80 columns and then more lines than the terminal has rows
//   alternate  draws on a second screen buffer made active, then on the start-up one again, a key
//          between each step
//   box    shows a message box over its screen while another thread writes (then creates the file
//          PROBE_NOISE_MARK names, if set), then reports the answer and the next key until
//          another key
//   child  hands the terminal to a shell command that prints the terminal's modes, then takes it
//          back and draws again until a key
#include <eh.h>
#include <windows.h>

#include "../../src/console/child_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <sys/mman.h>

namespace {

HANDLE g_out = nullptr;
DWORD g_mainThread = 0;

void Print(const std::u16string& text)
{
    DWORD written = 0;
    WriteConsoleW(g_out, text.data(), DWORD(text.size()), &written, nullptr);
}

std::u16string Hex(DWORD value, int digits)
{
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text(std::size_t(digits), u'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[std::size_t(i)] = kDigits[value & 15];
    return text;
}

std::u16string Number(long value)
{
    std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

BOOL WINAPI OnControl(DWORD type)
{
    Print(u"CTRL " + Number(long(type)) + (GetCurrentThreadId() != g_mainThread ? u" other-thread\n" : u" main-thread\n"));
    return TRUE;
}

std::u16string Describe(const INPUT_RECORD& record)
{
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        const COORD size = record.Event.WindowBufferSizeEvent.dwSize;
        return u"SIZE " + Number(size.X) + u"x" + Number(size.Y);
    }
    if (record.EventType != KEY_EVENT)
        return u"OTHER " + Number(record.EventType);
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return u"KEY " + std::u16string(key.bKeyDown ? u"down" : u"up") + u" vk=" + Hex(key.wVirtualKeyCode, 2) + u" ch="
         + Hex(key.uChar.UnicodeChar, 4) + u" st=" + Hex(key.dwControlKeyState, 4);
}

int RunKeys()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    SetConsoleCtrlHandler(OnControl, TRUE);
    SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
    Print(u"READY\n");
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputW(in, &record, 1, &count))
            return 1;
        if (record.EventType == KEY_EVENT && !record.Event.KeyEvent.bKeyDown)
            continue; // key-ups are checked by the unit tests
        Print(Describe(record) + u"\n");
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.uChar.UnicodeChar == u'q')
            return 0;
    }
}

int RunScreen()
{
    SetConsoleScreenBufferSize(g_out, {80, 300});
    CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(g_out, &hidden);
    for (int row = 0; row < 300; ++row) {
        SetConsoleTextAttribute(g_out, WORD(row % 2 ? FOREGROUND_RED | FOREGROUND_INTENSITY : FOREGROUND_GREEN | BACKGROUND_BLUE));
        Print(u"row " + Number(row) + (row < 299 ? u"\n" : u""));
    }
    // Scroll rows 10..20 up by one, then look at the window from row 100.
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = u'-';
    fill.Attributes = FOREGROUND_BLUE | FOREGROUND_GREEN | FOREGROUND_RED;
    const SMALL_RECT rows{0, 101, 79, 110};
    ScrollConsoleScreenBufferW(g_out, &rows, nullptr, {0, 100}, &fill);
    const WCHAR control[] = u"\x1b[31mESC\x07";
    DWORD written = 0;
    WriteConsoleOutputCharacterW(g_out, control, 9, {40, 100}, &written);
    const SMALL_RECT window{0, 100, 79, 123};
    SetConsoleWindowInfo(g_out, TRUE, &window);
    SetConsoleTitleW(u"probe\x1b]2;injected\x07 title");
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD record{};
    DWORD count = 0;
    ReadConsoleInputW(in, &record, 1, &count); // any key ends
    return 0;
}

// The next key press's character.
char16_t WaitForKey()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD record{};
    DWORD count = 0;
    while (ReadConsoleInputW(in, &record, 1, &count) && !(record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown))
        ;
    return record.Event.KeyEvent.uChar.UnicodeChar;
}

int RunCrash(const std::string& how)
{
    CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(g_out, &hidden);
    SetConsoleTextAttribute(g_out, FOREGROUND_RED | BACKGROUND_BLUE);
    Print(u"CRASHING");
    WaitForKey();
    if (how == "abort")
        std::abort();
    // A page nothing may touch: a real fault, which the sanitizers do not stop before it happens.
    auto* page = static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    try {
        *page = 1;
    } catch (unsigned) {
        Print(u" TRANSLATED");
        WaitForKey();
        return 0;
    }
    return 1;
}

int RunLines()
{
    Print(std::u16string(80, u'a') + u"next\n");
    for (int line = 0; line < 40; ++line)
        Print(u"line " + Number(line) + u"\n");
    Print(u"END");
    WaitForKey();
    return 0;
}

int RunAlternate()
{
    Print(u"MAIN");
    WaitForKey();
    HANDLE alternate = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    DWORD written = 0;
    WriteConsoleW(alternate, u"ALTERNATE", 9, &written, nullptr);
    SetConsoleActiveScreenBuffer(alternate);
    WaitForKey();
    SetConsoleActiveScreenBuffer(g_out);
    CloseHandle(alternate);
    Print(u" AGAIN");
    WaitForKey();
    return 0;
}

int RunBox()
{
    Print(u"SCREEN");
    std::thread writer([] {
        Sleep(100);
        Print(u" NOISE");
        if (const char* mark = std::getenv("PROBE_NOISE_MARK")) // a file that says the noise is written
            std::fclose(std::fopen(mark, "w"));
    });
    const int answer = MessageBoxA(nullptr, "some \x1b[31mtext", "Probe Caption", MB_OK);
    writer.join();
    Print(u"\nBOX " + Number(answer));
    Print(u" NEXT ch=" + Hex(WaitForKey(), 4));
    WaitForKey();
    return 0;
}

int RunChild()
{
    Print(u"PARENT");
    WaitForKey();
    platform::console::SuspendTerminal();
    const int status = std::system("stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo -e -echo");
    platform::console::ResumeTerminal();
    Print(u"\nBACK " + Number(status));
    WaitForKey();
    return 0;
}

int RunBytes()
{
    const char bytes[] = "line one\r\nline two\n\x1b[31m\x00\xff end";
    DWORD written = 0;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::printf("%lu\n", static_cast<unsigned long>(GetFileType(out)));
    std::fflush(stdout);
    return WriteFile(out, bytes, sizeof bytes - 1, &written, nullptr) && written == sizeof bytes - 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    g_mainThread = GetCurrentThreadId();
    if (mode == "bytes")
        return RunBytes();
    if (mode == "crash" && argc > 2 && std::string(argv[2]) == "translated") // before the console takes the terminal
        _set_se_translator([](unsigned code, _EXCEPTION_POINTERS*) { throw code; });
    g_out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (mode == "keys")
        return RunKeys();
    if (mode == "screen")
        return RunScreen();
    if (mode == "crash")
        return RunCrash(argc > 2 ? argv[2] : "");
    if (mode == "child")
        return RunChild();
    if (mode == "box")
        return RunBox();
    if (mode == "lines")
        return RunLines();
    if (mode == "alternate")
        return RunAlternate();
    return 2;
}
