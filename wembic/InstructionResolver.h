// The resolver: walks the description's state tables one byte at a time. State 0 is the initial
// state; a final state is recognised when the byte after the sequence is offered, which the step
// then leaves unused.
#pragma once

#include "wembic/ResolverTables.h"

#include <string>
#include <string_view>

namespace qlr {

class InstructionResolver {
public:
    // Reads and checks the description file; IRsException code 1 with the reason when refused.
    explicit InstructionResolver(const std::string& path);
    // From an already checked resolver part (IRsException code 1 when it is malformed).
    explicit InstructionResolver(const std::vector<BYTE>& resolverPart);

    // One step: `program` becomes the byte's parameter program (ending with ")"); the result is
    // an instruction code (the byte is not used), -1 (back in state 0: plain text) or -2 (inside a
    // sequence). `program` stays valid as long as the resolver.
    int ResolveByte(BYTE byte, std::string_view& program)
    {
        const ResolverState& state = m_tables.states[m_state];
        program = m_tables.programs[state.program[byte]];
        if (state.final)
            return state.code;
        m_state = state.next[byte];
        return m_state != 0 ? -2 : -1;
    }
    // Whether `byte` offered in state 0 stays plain text.
    bool IsPlainText(BYTE byte) const
    {
        const ResolverState& ground = m_tables.states[0];
        return !ground.final && ground.next[byte] == 0;
    }
    bool InFinalState() const { return m_tables.states[m_state].final; }
    BYTE FinalCode() const { return m_tables.states[m_state].code; }
    void Reset() { m_state = 0; }
    USHORT State() const { return m_state; }
    // Back to a state this resolver was in (a paused sequence).
    void Resume(USHORT state) { m_state = state < m_tables.states.size() ? state : 0; }

private:
    ResolverTables m_tables;
    USHORT m_state = 0;
};

} // namespace qlr
