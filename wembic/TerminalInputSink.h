// The end of the incoming link chain: terminal output bytes are cut into plain-text runs and
// complete instructions and handed to the terminal. An incomplete sequence or character at the end
// of a block is held; a sequence goes on from where it paused when more bytes arrive (the same
// result as resolving it again from its start, as its programs cannot read the registers, without
// the cost). A sequence that runs past kMaxSequenceLength bytes without reaching a final state is
// dropped and the walk starts again in state 0 after it.
#pragma once

#include "wembic/InstructionResolver.h"
#include "wembic/ParameterMachine.h"

#include <crypto++/simple.h>

#include <memory>
#include <vector>

namespace qlr {

// What the sink drives: the terminal emulator, or a recorder in tests.
class TerminalTarget {
public:
    virtual ~TerminalTarget() = default;
    // Follows the console's size (before each item).
    virtual void CheckTerminal() = 0;
    // Writes the text run [start, stop); returns 0, or -2000 with `start` at a character that
    // `end` cuts short.
    virtual int outputRaw(const BYTE*& start, const BYTE* stop, const BYTE* end) = 0;
    virtual void ExecuteInstruction(int code, const ParameterList& parameters) = 0;
    // An error text for the console title, restored after a while.
    virtual void ShowErrorInTitle(const char* text) = 0;
};

class TerminalInputSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    static constexpr int kTextRun = -1000;
    static constexpr int kIncomplete = -2000;
    static constexpr int kDropped = -3000;
    static constexpr size_t kMaxSequenceLength = 4096;

    TerminalInputSink(TerminalTarget& terminal, std::unique_ptr<InstructionResolver> resolver);

    // Takes every byte; never blocks (returns 0).
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;

    // One item from `cursor`: an instruction code with `parameters` set, kTextRun (the run is the
    // bytes passed), kIncomplete (the data ends inside a sequence) or kDropped (an overlong
    // sequence was passed over). IRsException code 3 when a sequence falls back to state 0.
    int ResolveNext(const BYTE*& cursor, const BYTE* end, const ParameterList*& parameters);

    void ReplaceResolver(std::unique_ptr<InstructionResolver> resolver)
    {
        m_resolver = std::move(resolver);
        m_paused = Paused{};
    }
    ParameterMachine& Machine() { return m_machine; }

private:
    // Walks the bytes; returns where the held tail starts (`end` when nothing is held).
    const BYTE* Walk(const BYTE* begin, const BYTE* end);
    // Handles one item at `cursor`, which it advances; false when the rest must be held.
    bool HandleItem(const BYTE*& cursor, const BYTE* end, bool resume);
    // Runs the sequence from `cursor` (its first `program` not run yet) until an instruction code,
    // kIncomplete or kDropped; `start` is the sequence's first byte.
    int RunSequence(const BYTE* start, const BYTE*& cursor, const BYTE* end, std::string_view program);

    // A sequence cut off by the end of the data: the held tail starts with it.
    struct Paused {
        bool active = false;
        USHORT state = 0;    // the resolver's state after the last byte offered
        size_t consumed = 0; // bytes of the tail already resolved
    };

    TerminalTarget& m_terminal;
    std::unique_ptr<InstructionResolver> m_resolver;
    ParameterMachine m_machine;
    std::vector<BYTE> m_tail;
    Paused m_paused;
};

} // namespace qlr
