// A small program over the console for the tests that run it as a process: under tmux, with its
// output in a file or a pipe, and with its input from one.
//   output          a fixed series of writes (the redirected-output test compares the bytes)
//   lines FILE      every line read goes to FILE as <line> (the console shows the echo)
//   prompt TRIGGER  an "sftp> " prompt; "bg" starts a thread that prints once the file TRIGGER
//                   exists, "cancel" one that cancels the line input then, "warn" prints a
//                   warning, "secret" reads a hidden line, "!COMMAND" runs a local command
//                   through the local shell record, "quit" ends
#include "dravo/console/Console.h"
#include "dravo/console/LocalShell.h"
#include "dravo/console/MessagePrinting.h"
#include "foundation/TextConversion.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

widestring Wide(const std::u16string& text)
{
    widestring wide;
    wide.assign(text);
    return wide;
}

widestring Wide(const std::string& text)
{
    utf8string narrow;
    narrow.assign(text);
    return ToWideString(narrow);
}

void WriteOutputSeries()
{
    Console console;
    console.WriteText(Wide(std::u16string(100, u'x') + u"\n"));
    console.WriteText(Wide(std::u16string(80, u'y') + u"\n"));
    console.WriteText(u"pending");
    {
        Console temporary; // its destruction writes the pending text out
    }
    console.WriteText(u" goes on\n");
    console.WriteText(u"Copying file.txt");
    MoveCursorBack(2);
    console.WriteText(u"OK\n");
    console.WriteText(u"abcdef");
    console.CursorLeft(false);
    console.CursorLeft(false);
    console.CursorLeft(false);
    console.WriteText(u"X\n"); // overwrites d; the rest is kept for the next line
    console.WriteText(Wide(std::u16string(80, u'z')));
    console.CursorLeft(true); // column 80 starts a row of the substitute screen: no move
    console.WriteText(u"!\n");
    console.WriteText(Wide(std::u16string(79, u'w')));
    console.CursorRight(true); // column 79 ends a row: no move
    console.WriteText(u"!\n");
    console.WriteColored(u"plain \x00E9t\x00E9 ", ColourMap{{0, 1}, {6, 0}}, false);
    console.FinishStatusLine();
    PrintMessage(u"look out", MessageWarning);
    PrintMessage(u"it broke", MessageError);
    PrintMessage(u"fine", MessageInfo);
}

void ReadLines(const char* path)
{
    Console console;
    FILE* lines = std::fopen(path, "wb");
    widestring line;
    while (console.ReadLine(line, false, ColoredText{})) {
        const utf8string text = ToUtf8String(line);
        std::fprintf(lines, "<%s>\n", text.c_str());
    }
    std::fclose(lines);
}

DWORD RunLocalCommand(const std::string& command)
{
    LocalShell& shell = LocalShell::Instance();
    shell.Begin();
    std::string commandLine = "cmd.exe /c " + command;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DWORD code = 0xFFFFFFFF;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        shell.SetChild(info.hProcess, info.hThread);
        WaitForSingleObject(info.hProcess, INFINITE);
        GetExitCodeProcess(info.hProcess, &code);
    }
    shell.End();
    return code;
}

void PrintWhenTriggered(std::string trigger)
{
    struct stat status {};
    while (stat(trigger.c_str(), &status) != 0)
        Sleep(20);
    PrintMessage(u"background output", MessageInfo);
}

void CancelWhenTriggered(std::string trigger)
{
    struct stat status {};
    while (stat(trigger.c_str(), &status) != 0)
        Sleep(20);
    Console().CancelInput();
}

void Prompt(const std::string& trigger)
{
    Console console;
    ColoredText prompt;
    prompt.text = u"sftp> ";
    prompt.colours = {{0, 1}};
    std::thread background;
    for (widestring line;;) {
        if (!console.ReadLine(line, false, prompt)) {
            if (console.IsInputAtEnd())
                break;
            console.WriteText(u"read cancelled\n");
            continue;
        }
        const std::string command = ToUtf8String(line);
        if (command == "quit")
            break;
        if (command == "bg" || command == "cancel") {
            if (background.joinable())
                background.join();
            background = std::thread(command == "bg" ? PrintWhenTriggered : CancelWhenTriggered, trigger);
        } else if (command == "warn")
            PrintMessage(u"look out", MessageWarning);
        else if (command == "secret") {
            widestring secret;
            ColoredText question;
            question.text = u"Password: ";
            console.ReadLine(secret, true, question);
            console.WriteText(Wide("secret [" + ToUtf8String(secret) + "]\n"));
        } else if (!command.empty() && command[0] == '!')
            console.WriteText(Wide("exit code " + std::to_string(RunLocalCommand(command.substr(1))) + "\n"));
        else
            console.WriteText(Wide(u"line [" + line + u"]\n"));
    }
    if (background.joinable())
        background.join();
    console.WriteText(u"bye\n");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "output")
        WriteOutputSeries();
    else if (mode == "lines" && argc > 2)
        ReadLines(argv[2]);
    else if (mode == "prompt" && argc > 2)
        Prompt(argv[2]);
    else
        return 2;
    return 0;
}
