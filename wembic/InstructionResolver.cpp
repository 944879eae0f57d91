// Building the resolver from the description file, and the faults a step can meet.
#include "wembic/InstructionResolver.h"

#include "wembic/QlrException.h"
#include "wembic/TerminalDescription.h"

namespace qlr {

// Indexes the state tables from a file or from bytes already read, and raises the faults a step
// meets. Both constructors either fill m_tables or throw, so a constructed resolver can be stepped
// at once.
InstructionResolver::InstructionResolver(const std::string& path)
{
    TerminalDescription description;
    std::string reason;
    if (!ReadTerminalDescription(path, description, reason))
        throw IRsException(1, reason.c_str());
    if (!IndexResolverTables(description.resolver, m_tables))
        throw IRsException(1, kIncorrectStructure);
}

InstructionResolver::InstructionResolver(const std::vector<BYTE>& resolverPart)
{
    if (!IndexResolverTables(resolverPart, m_tables))
        throw IRsException(1, kIncorrectStructure);
}

void InstructionResolver::RaiseFault(const ResolverState& state, BYTE byte)
{
    // Returning normally means this byte's entries are usable, so Step goes on even in a state
    // marked faulty. A final state's next entries are not checked because Step does not read them.
    if (state.programRowMissing)
        throw IRsException(2, "invalid pointer", 0);
    if (state.program[byte] == ResolverState::kMalformedProgram)
        throw IRsException(1, kIncorrectStructure);
    if (state.transitionRowMissing)
        throw IRsException(2, "invalid pointer", 1);
    if (!state.final && state.next[byte] == ResolverState::kMalformedNext)
        throw IRsException(1, kIncorrectStructure);
}

} // namespace qlr
