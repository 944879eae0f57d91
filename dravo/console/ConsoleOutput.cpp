// Console output: plain text, the output section around a coloured write, cell clearing, the
// output-section handshake, and the simulated line of redirected output.
#include "dravo/console/Console.h"

#include "dravo/console/ConsoleCall.h"
#include "dravo/console/ConsoleState.h"
#include "foundation/ConsoleBindings.h"
#include "foundation/KvLibFile.h"
#include "foundation/KvLibWait.h"
#include "foundation/TextConversion.h"

using namespace ConsoleInternals;

namespace {

constexpr DWORD SimulatedWidth = 80;

// Pads the pending line with spaces up to the column.
void PadToColumn(ConsoleState& state)
{
    if (state.column > state.pendingLine.size())
        state.pendingLine.append(state.column - state.pendingLine.size(), u' ');
}

// Puts text on the pending line at the column; returns what a line feed has finished.
widestring PlaceOnPendingLine(ConsoleState& state, const widestring& text)
{
    widestring finished;
    PadToColumn(state);
    for (WCHAR character : text) {
        if (state.column == state.pendingLine.size())
            state.pendingLine.push_back(character);
        else
            state.pendingLine[state.column] = character;
        ++state.column;
        if (character != u'\n')
            continue;
        finished.append(state.pendingLine, 0, state.column);
        state.pendingLine.erase(0, state.column);
        state.column = 0;
    }
    return finished;
}

// Output to a pipe (or a missing handle) never waits for the reader.
bool UsesHandshake(const ConsoleState& state)
{
    return state.input != nullptr && state.output != nullptr && state.inputType != TypePipe
           && state.outputType != TypePipe;
}

} // namespace

void Console::WriteText(const widestring& text)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr || text.empty())
        return;
    if (IsOutputRedirected()) {
        WriteRedirected(PlaceOnPendingLine(state, text));
        return;
    }
    ConsoleCall result;
    KvLib::WriteConsoleText(result, true, state.output, text, nullptr);
}

void Console::WriteRedirected(const widestring& text)
{
    ConsoleState& state = State();
    if (text.empty())
        return;
    if (state.outputCodePage == 0)
        state.outputCodePage = state.outputType == TypePipe ? GetOEMCP() : GetACP();
    // The simulated console wraps after every 80 characters; lines end with the local newline, LF.
    widestring lines;
    DWORD run = 0;
    for (WCHAR character : text) {
        lines.push_back(character);
        if (character == u'\n')
            run = 0;
        else if (++run == SimulatedWidth) {
            lines.push_back(u'\n');
            run = 0;
        }
    }
    cpstring bytes(state.outputCodePage);
    WideToCodePage(lines, bytes);
    if (!bytes.empty())
        KvLib::File(state.output).Write(bytes.data(), static_cast<DWORD>(bytes.size()));
}

void Console::Write(const ColoredText& text)
{
    if (IsOutputMissing())
        return;
    BeginOutput();
    try {
        if (text.wrap)
            WriteWrapped(text.text, text.colours, text.indent);
        else
            WriteColorRuns(text.text, text.colours);
    } catch (...) {
        EndOutput();
        throw;
    }
    EndOutput();
}

// The lock is taken after the section's wait, as every writer does, so that a reader stepping
// aside can still draw.
Console::ExclusiveOutput::ExclusiveOutput(Console& console) : m_console(console)
{
    m_console.BeginOutput();
    State().consoleLock.Enter();
}

Console::ExclusiveOutput::~ExclusiveOutput()
{
    State().consoleLock.Leave();
    try {
        m_console.EndOutput();
    } catch (...) {
        // Ending a section only sets events; nothing is left to report it to here.
    }
}

void Console::WriteMessage(const widestring& text, int32_t level)
{
    ExclusiveOutput hold(*this);
    StatusLine* status = State().statusLine;
    if (status != nullptr)
        WriteText(u"\n");
    UiConsole::WriteMessage(text, level);
    if (status != nullptr)
        status->RedrawStatusLine();
}

void Console::ShowStatusLine(StatusLine* line)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    state.statusLine = line;
}

void Console::WriteColored(const widestring& text, const ColourMap& colours, bool wrap)
{
    ColoredText coloured;
    coloured.text = text;
    coloured.colours = colours;
    coloured.wrap = wrap;
    static_cast<ClientLib::UiConsole&>(*this).Write(coloured);
}

void Console::WriteColored(const widestring& text, bool wrap, const ColourMap& colours)
{
    WriteColored(text, colours, wrap);
}

void Console::ClearChars(DWORD count)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr)
        return;
    if (IsOutputRedirected()) {
        PadToColumn(state);
        return;
    }
    const COORD cursor = GetScreenBufferInfo().dwCursorPosition;
    ConsoleCall result;
    KvLib::FillConsoleOutputChar(result, state.output, u' ', count, cursor, nullptr);
}

void Console::FinishStatusLine()
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr || !IsOutputRedirected())
        return;
    PadToColumn(state);
    widestring line;
    line.swap(state.pendingLine);
    state.column = 0;
    WriteRedirected(line);
}

void Console::BeginOutput()
{
    ConsoleState& state = State();
    if (!UsesHandshake(state))
        return;
    CriticalSection::Guard guard(state.sectionLock);
    state.noOutput.Reset();
    state.outputPending.Set(true);
    KvLib::Wait().Wait(state.inputQuiet.Get());
    ++state.sectionCount;
}

void Console::EndOutput()
{
    ConsoleState& state = State();
    if (!UsesHandshake(state))
        return;
    CriticalSection::Guard guard(state.sectionLock);
    if (state.sectionCount > 0 && --state.sectionCount == 0) {
        state.outputPending.Reset();
        state.noOutput.Set(true);
    }
}
