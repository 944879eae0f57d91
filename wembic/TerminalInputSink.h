// The end of the incoming link chain: terminal output bytes are cut into plain-text runs and
// complete instructions and handed to the terminal. A character cut by the end of a block is held
// until the next; a sequence cut by it goes on from where it paused when more bytes arrive (the same
// result as resolving it again from its start, as its programs cannot read the registers, without
// holding its bytes). A sequence that runs past kMaxSequenceLength bytes without reaching a final
// state is discarded: the resolver follows it, without its programs, up to its final state (across
// blocks), and nothing of it is carried out or shown.
#pragma once

#include "wembic/InstructionResolver.h"
#include "wembic/ParameterMachine.h"

#include <crypto++/simple.h>

#include <memory>
#include <vector>

namespace qlr {

class QlrException;

// What the sink drives: the terminal emulator, or a recorder in tests.
class TerminalTarget {
public:
    virtual ~TerminalTarget() = default;
    // Follows the console's size (before each item).
    virtual void CheckTerminal() = 0;
    // Around the items of one block of bytes: inside, the terminal may keep what the console must
    // show until the block ends, and trust the console's size it read until something of its own
    // may have changed it.
    virtual void BeginBlock() {}
    virtual void EndBlock() {}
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
    static constexpr int kDiscarded = -3000;
    static constexpr size_t kMaxSequenceLength = 4096;

    TerminalInputSink(TerminalTarget& terminal, std::unique_ptr<InstructionResolver> resolver);

    // Takes every byte; never blocks (returns 0).
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;

    // One item from `cursor`: an instruction code with `parameters` set, kTextRun (the run is the
    // bytes passed), kIncomplete (the data ends inside a sequence, which goes on with the next
    // block) or kDiscarded (an overlong sequence ended). IRsException code 3 when a sequence falls
    // back to state 0, codes 1 and 2 for the faults of the tables.
    int ResolveNext(const BYTE*& cursor, const BYTE* end, const ParameterList*& parameters);

    void ReplaceResolver(std::unique_ptr<InstructionResolver> resolver)
    {
        m_resolver = std::move(resolver);
        m_paused = Sequence{};
    }
    ParameterMachine& Machine() { return m_machine; }
    // The bytes held back for the next block (a cut character).
    size_t HeldBytes() const { return m_tail.size(); }

private:
    // Walks the bytes; returns where the held tail starts (`end` when nothing is held).
    const BYTE* Walk(const BYTE* begin, const BYTE* end);
    // What a failing item or block end shows: a message box or the console title.
    void Report(const QlrException& error);
    // The terminal's end of a block, its failure reported.
    void EndBlock();
    // Handles one item at `cursor`, which it advances; false when the rest must be held.
    bool HandleItem(const BYTE*& cursor, const BYTE* end, bool resume);
    // Goes on with the sequence in m_sequence from `cursor` (whose `program` has not run) until an
    // instruction code, kIncomplete or kDiscarded.
    int RunSequence(const BYTE*& cursor, const BYTE* end, const ParameterProgram* program);

    // The sequence being resolved, or one that the end of the data paused.
    struct Sequence {
        bool active = false;   // (paused only) a sequence goes on in the next block
        USHORT state = 0;      // (paused only) the resolver's state after its last byte
        size_t length = 0;     // its bytes so far
        bool discarding = false; // past kMaxSequenceLength: followed to its end, then dropped
    };

    TerminalTarget& m_terminal;
    std::unique_ptr<InstructionResolver> m_resolver;
    ParameterMachine m_machine;
    std::vector<BYTE> m_tail;   // a character cut by the end of the last block
    std::vector<BYTE> m_joined; // the tail and the next block, when there is a tail
    Sequence m_sequence;
    Sequence m_paused;
};

} // namespace qlr
