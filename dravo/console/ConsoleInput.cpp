// Console line input: the line editor at the prompt, which steps aside while other threads write,
// the history, cancelling, and key records from the console or decoded from redirected input.
#include "dravo/console/Console.h"

#include "dravo/console/ConsoleState.h"
#include "dravo/console/LineEditor.h"
#include "foundation/ConsoleBindings.h"
#include "foundation/KvLibFile.h"
#include "foundation/KvLibWait.h"
#include "foundation/TextConversion.h"

using namespace ConsoleInternals;

namespace {

constexpr DWORD RedrawDelayMs = 333;
constexpr size_t HistoryKeep = 50; // more than this: the oldest goes before the next is added

// The standard input handle as a byte source; a broken pipe or the end of a file is no data.
class HandleByteSource : public InputByteSource {
public:
    explicit HandleByteSource(HANDLE handle) : m_handle(handle) {}
    DWORD Read(BYTE* buffer, DWORD count) override
    {
        KvLib::FileHandle file(m_handle);
        file.Read(buffer, count);
        if (file.Failed()) {
            if (file.ErrorCode() == ERROR_BROKEN_PIPE || file.ErrorCode() == ERROR_HANDLE_EOF)
                return 0;
            throw KvLib::FileException(file);
        }
        return count;
    }

private:
    HANDLE m_handle;
};

// Sets input-quiet however the read ends, so that waiting writers go on.
class QuietOnExit {
public:
    ~QuietOnExit()
    {
        try {
            State().inputQuiet.Set(true);
        } catch (...) {
            // The writers then wait on; nothing else can be done here.
        }
    }
};

bool Signalled(KvLib::Event& event)
{
    bool signalled = false;
    event.IsSignaled(signalled);
    return signalled;
}

void AddToHistory(ConsoleState& state, const widestring& line)
{
    if (state.history.size() > HistoryKeep)
        state.history.pop_front();
    state.history.push_back(line);
}

} // namespace

bool Console::IsInputAtEnd() const { return IsInputMissing() || State().redirectedInput.AtEnd(); }

bool Console::ReadInputRecord(INPUT_RECORD& record)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.inputLock);
    if (IsInputAtEnd())
        return false;
    if (!IsInputRedirected()) {
        KvLib::ReadConsoleInputRecord read(state.input, record);
        return true;
    }
    HandleByteSource source(state.input);
    WCHAR character = 0;
    if (!state.redirectedInput.NextChar(source, state.inputType == TypePipe, character))
        return false;
    record = INPUT_RECORD{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    return true;
}

void Console::CancelInput()
{
    ConsoleState& state = State();
    state.cancelInput.Set(true);
    {
        CriticalSection::Guard guard(state.inputLock);
    }
    state.cancelInput.Reset();
}

bool Console::ReadLine(LineRequest& request)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.inputLock);
    if (IsInputAtEnd())
        return false;
    QuietOnExit quiet;
    LineEditor editor(*this, request.secret, !IsInputRedirected(), state.history);
    DWORD pendingWait = 0;
    for (;;) {
        DWORD index = 0;
        KvLib::Wait().Wait(state.cancelInput.Get(), state.noOutput.Get(), false, index);
        if (index == 0)
            return false;
        if (state.inputType != TypePipe)
            state.inputQuiet.Reset();
        DWORD timedOut = 0;
        KvLib::Wait().WaitForSingle(state.outputPending.Get(), pendingWait, timedOut);
        pendingWait = RedrawDelayMs;
        if (timedOut == 0) {
            state.inputQuiet.Set(true);
            continue;
        }
        WriteColorRuns(request.prompt.text, request.prompt.colours);
        editor.Redraw();

        // The read loop, until Enter, the end of input or an interruption.
        bool interrupted = false;
        bool cancelled = false;
        while (!interrupted) {
            if (IsInputAtEnd())
                return false;
            if (state.inputType == TypePipe)
                cancelled = Signalled(state.cancelInput);
            else if (state.inputType == TypeDisk) {
                cancelled = Signalled(state.cancelInput);
                interrupted = cancelled || Signalled(state.outputPending);
            } else {
                DWORD fired = 0;
                KvLib::Wait().Wait(state.cancelInput.Get(), state.outputPending.Get(), state.input, false, fired);
                cancelled = fired == 0;
                interrupted = fired == 1;
            }
            if (cancelled || interrupted)
                break;
            INPUT_RECORD record{};
            if (!ReadInputRecord(record))
                continue; // the input has ended: the next pass returns false
            if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
                continue;
            for (WORD repeat = 0; repeat < record.Event.KeyEvent.wRepeatCount; ++repeat) {
                if (!editor.HandleKey(record.Event.KeyEvent))
                    continue;
                state.inputQuiet.Set(true);
                if (!editor.Line().empty() && !request.secret)
                    AddToHistory(state, editor.Line());
                WipeAndAssign(request.result, editor.Line());
                return true;
            }
        }
        editor.StepAside();
        state.inputQuiet.Set(true);
        if (cancelled)
            return false;
    }
}
