// The resolver: walks the description's state tables one byte at a time. State 0 is the initial
// state; a final state is recognised when the byte after the sequence is offered, which the step
// then leaves unused.
#pragma once

#include "wembic/ResolverTables.h"

#include <string>

namespace qlr {

class InstructionResolver {
public:
    // Reads the description file; IRsException code 1 with the reason when it cannot be used (a
    // file error, a wrong magic number, the resolver part's offsets).
    explicit InstructionResolver(const std::string& path);
    // From the resolver part of a file already read (IRsException code 1 when its offsets are wrong).
    explicit InstructionResolver(const std::vector<BYTE>& resolverPart);

    // One step: `program` becomes the byte's parameter program; the result is an instruction code
    // (the byte is not used), -1 (back in state 0: plain text) or -2 (inside a sequence). A row met
    // malformed raises IRsException code 1, a missing row code 2 (table 2 checked first); the state
    // then stays. `program` stays valid as long as the resolver.
    int ResolveByte(BYTE byte, const ParameterProgram*& program) { return Step(m_state, byte, program); }
    // The same step from `state`, which it moves on: for a walk that keeps the state at hand and
    // gives it back (Resume) before it looks at the resolver again.
    int Step(USHORT& state, BYTE byte, const ParameterProgram*& program) const
    {
        const ResolverState& current = m_tables.states[state];
        if (current.faulty)
            RaiseFault(current, byte);
        program = &m_tables.programs[current.program[byte]];
        if (current.final)
            return current.code;
        state = current.next[byte];
        return state != 0 ? -2 : -1;
    }
    // Where the plain text from `begin` ends: at `end`, a NUL or the first byte that, offered in
    // state 0, would not stay plain text without a fault.
    const BYTE* PlainTextEnd(const BYTE* begin, const BYTE* end) const
    {
        const ResolverState& ground = m_tables.states[0];
        if (ground.final || ground.faulty)
            return begin;
        while (begin < end && *begin != 0 && ground.next[*begin] == 0)
            ++begin;
        return begin;
    }
    bool InFinalState() const { return IsFinal(m_state); }
    bool IsFinal(USHORT state) const { return m_tables.states[state].final; }
    BYTE FinalCode() const { return m_tables.states[m_state].code; }
    void Reset() { m_state = 0; }
    USHORT State() const { return m_state; }
    // Back to a state this resolver was in (a paused sequence).
    void Resume(USHORT state) { m_state = state < m_tables.states.size() ? state : 0; }

private:
    // Raises what the step on `byte` meets, if anything.
    static void RaiseFault(const ResolverState& state, BYTE byte);

    ResolverTables m_tables;
    USHORT m_state = 0;
};

} // namespace qlr
