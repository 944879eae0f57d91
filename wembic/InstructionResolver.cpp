// Building the resolver from the description file.
#include "wembic/InstructionResolver.h"

#include "wembic/QlrException.h"
#include "wembic/TerminalDescription.h"

namespace qlr {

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

} // namespace qlr
