// Cutting the terminal byte stream into text runs and instructions.
#include "wembic/TerminalInputSink.h"

#include "wembic/QlrException.h"

namespace qlr {

// Splits incoming bytes into items, each a run of plain text or an instruction sequence, and
// passes them to the terminal in order. Put2 frames one block and walks its items; the resolver
// decides where each item ends, while the machine collects parameters from the programs attached
// to the bytes. Two things survive between blocks: a paused sequence, continued from its saved
// state, and a tail of text bytes that is put in front of the next data.
TerminalInputSink::TerminalInputSink(TerminalTarget& terminal, std::unique_ptr<InstructionResolver> resolver)
    : m_terminal(terminal), m_resolver(std::move(resolver))
{
}

// On entry the byte at cursor is already resolved and program belongs to it. Each pass consumes
// that byte and then steps on the following one, so a byte that ends the sequence is left at
// cursor to begin the next item.
int TerminalInputSink::RunSequence(const BYTE*& cursor, const BYTE* end, const ParameterProgram* program)
{
    InstructionResolver& resolver = *m_resolver;
    const BYTE* at = cursor;
    size_t length = m_sequence.length;
    bool discarding = m_sequence.discarding;
    USHORT state = resolver.State();
    for (;;) {
        if (!discarding && !program->IsEmpty())
            m_machine.Run(*at, *program);
        cursor = ++at;
        // An overlong sequence is still followed to its end, so its remaining bytes are not shown
        // as text, but its programs stop running and its code is withheld.
        if (++length >= kMaxSequenceLength && !resolver.IsFinal(state))
            discarding = true;
        if (at == end) {
            resolver.Resume(state);
            // A final state at the end of the block completes the instruction at once instead of
            // waiting for another byte.
            if (resolver.InFinalState())
                return discarding ? kDiscarded : resolver.FinalCode();
            m_paused = {true, state, length, discarding};
            return kIncomplete;
        }
        const int r = resolver.Step(state, *at, program); // a fault ends the sequence: the next item resets
        if (r == -1) {
            resolver.Resume(state);
            throw IRsException(3);
        }
        if (r != -2) {
            resolver.Resume(state);
            return discarding ? kDiscarded : r;
        }
    }
}

int TerminalInputSink::ResolveNext(const BYTE*& cursor, const BYTE* end, const ParameterList*& parameters)
{
    // A new item starts from the initial state, whatever state the previous item or a fault left
    // behind.
    m_resolver->Reset();
    const ParameterProgram* program = nullptr;
    int r = m_resolver->ResolveByte(*cursor, program);
    if (r == -1) {
        cursor = m_resolver->PlainTextEnd(cursor + 1, end);
        return kTextRun;
    }
    if (r == -2) {
        // Parameters are cleared only when a sequence begins. A resumed one bypasses this method
        // and so keeps those gathered in earlier blocks.
        m_machine.Clear();
        m_machine.Parameters().count = 0;
        m_sequence = Sequence{};
        r = RunSequence(cursor, end, program);
    }
    parameters = &m_machine.Parameters();
    return r;
}

bool TerminalInputSink::HandleItem(const BYTE*& cursor, const BYTE* end, bool resume)
{
    m_terminal.CheckTerminal();
    const BYTE* const start = cursor;
    const ParameterList* parameters = &m_machine.Parameters();
    int r = 0;
    if (resume) {
        m_sequence = m_paused;
        // Cleared before anything can throw, so a fault here does not leave the old sequence to be
        // resumed again.
        m_paused = Sequence{};
        m_resolver->Resume(m_sequence.state);
        const ParameterProgram* program = nullptr;
        r = m_resolver->ResolveByte(*cursor, program);
        if (r == -1)
            throw IRsException(3);
        if (r == -2)
            r = RunSequence(cursor, end, program);
    } else {
        r = ResolveNext(cursor, end, parameters);
    }
    if (r == kTextRun) {
        const BYTE* run = start;
        if (m_terminal.outputRaw(run, cursor, end) == kIncomplete) {
            // The terminal has moved run past what it wrote. Handing that position back lets Walk
            // stop there, and Put2 keeps the rest: if only the last byte of a run is unfinished,
            // the tail is that one byte.
            cursor = run;
            return false;
        }
    } else if (r >= 0) {
        m_terminal.ExecuteInstruction(r, *parameters);
    }
    return true;
}

// Other codes are dropped without a message, and the walk goes on with the next item.
void TerminalInputSink::Report(const QlrException& error)
{
    if (error.Code() == 1) {
        MessageBoxA(nullptr, error.what(), "Lantry Error", MB_ICONSTOP | MB_SETFOREGROUND);
    } else if (error.Code() == 5 || error.Code() == 6) {
        m_terminal.ShowErrorInTitle(error.what());
    }
}

// Failures of the closing step are reported here rather than passed on, so Put2 can still store
// its tail or rethrow the first exception.
void TerminalInputSink::EndBlock()
{
    try {
        m_terminal.EndBlock();
    } catch (const QlrException& error) {
        Report(error);
    }
}

const BYTE* TerminalInputSink::Walk(const BYTE* begin, const BYTE* end)
{
    const BYTE* cursor = begin;
    bool resume = m_paused.active;
    while (cursor < end) {
        if (*cursor == 0 && !resume) { // a paused sequence takes its bytes as they come
            ++cursor;
            continue;
        }
        const BYTE* const itemStart = cursor;
        const bool resuming = resume;
        resume = false;
        try {
            if (!HandleItem(cursor, end, resuming))
                return cursor;
        } catch (const QlrException& error) {
            Report(error);
        }
        // Without this step, an item that failed before consuming anything would be tried forever.
        // A resumed item may leave cursor in place, because the byte there then starts a fresh
        // item.
        if (cursor == itemStart && !resuming)
            ++cursor; // every item uses at least one byte (a resumed one used those of the last block)
    }
    return end;
}

size_t TerminalInputSink::Put2(const CryptoPP::byte* data, size_t length, int, bool)
{
    const BYTE* begin = data;
    const BYTE* end = data + length;
    if (!m_tail.empty()) {
        m_joined.assign(m_tail.begin(), m_tail.end());
        m_joined.insert(m_joined.end(), data, data + length);
        begin = m_joined.data();
        end = begin + m_joined.size();
    }
    m_terminal.BeginBlock();
    const BYTE* held = nullptr;
    try {
        held = Walk(begin, end);
    } catch (...) {
        EndBlock();
        throw;
    }
    EndBlock();
    // The held bytes lie in the caller's data or in m_joined, not in m_tail, so assigning does not
    // read from the vector being overwritten.
    m_tail.assign(held, end);
    // Zero tells the caller that no bytes are left unprocessed; those in the tail count as taken
    // and must not be sent again.
    return 0;
}

} // namespace qlr
