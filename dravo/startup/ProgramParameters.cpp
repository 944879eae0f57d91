// dravo's own parameters and the command list.
#include "dravo/startup/ProgramParameters.h"

#include "dravo/startup/ParameterSet.h"
#include "foundation/CmdLine.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFileReader.h"
#include "foundation/TextHelpers.h"

namespace {

// Both sources of commands, the -cmd list and the command file, pass through here, so an entry of
// blanks alone never reaches the list.
void AppendTrimmed(const widestring& command, std::vector<widestring>& commands)
{
    widestring trimmed = TrimWhitespace(command);
    if (!trimmed.empty())
        commands.push_back(trimmed);
}

[[noreturn]] void Refuse(const char* message) { throw CmdLine::Err(cpstring(message, cpstring::UpToZero, GetACP())); }

} // namespace

// Appends to the list without clearing it. For example, cd a; get "b;c" gives two commands, cd a
// and get "b;c", because the second semicolon is met while quoted is true. After an unpaired quote
// the rest of the text is one command.
void SplitCommandList(const widestring& text, std::vector<widestring>& commands)
{
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == u';' && !quoted) {
            AppendTrimmed(widestring(text, start, i - start), commands);
            start = i + 1;
        }
    }
    // The last command has no semicolon after it. If the text ends with one, start equals the size
    // and the empty rest is dropped.
    AppendTrimmed(widestring(text, start), commands);
}

void ReadCommandFile(const widestring& path, std::vector<widestring>& commands)
{
    TextFileReader reader;
    reader.Open(path);
    datavect<WCHAR> line;
    while (reader.ReadLine(line))
        AppendTrimmed(widestring(line.size() ? &line[0] : u"", static_cast<DWORD>(line.size())), commands);
}

void ProgramParameters::CheckParameters(CmdLine& commandLine, ParameterMessageSink& messages)
{
    widestring value;
    if (commandLine.GetSwitch(u"cmd", value, true)) {
        SplitCommandList(value, commands);
        if (commands.empty())
            Refuse("Invalid -cmd parameter value; expecting one or more dravo commands.");
        if (!unattendedGiven)
            unattended = true;
    }
    if (commandLine.GetSwitch(u"cmdFile", value, true)) {
        // A -cmd list may already have filled the vector, so only growth shows that the file held
        // a command. The file's commands follow those of -cmd.
        const size_t before = commands.size();
        ReadCommandFile(value, commands);
        if (commands.size() == before)
            Refuse("Invalid -cmdFile parameter value; expecting a file containing one or more dravo commands.");
        // An explicitly given unattended setting wins; otherwise a command list turns it on.
        if (!unattendedGiven)
            unattended = true;
    }
    // Runs after both command sources, since either may just have turned unattended on.
    if (!unattendedGiven && unattended) {
        hostKeyAccept.unattended = true;
        ownKeypairs.unattended = true;
    }
    if (commandLine.HasSwitch(u"ce", true)) {
        continueOnError = true;
        // Must stay below the -cmd and -cmdFile blocks, which fill the list tested here.
        if (commands.empty())
            messages.AddWarning(ParameterGroup::Program,
                                u"Unreferenced -ce parameter; use with -cmd or -cmdFile parameter only.");
    }
    if (commandLine.HasSwitch(u"bg", true))
        backgroundDefault = true;
}
