/*
 * Codes the logon command through one template for both directions, which keeps the field order of
 * writing and reading the same. The writer answers yes to each version question, while the reader
 * passes over fields that its file's version lacks.
 */
#include "ssh2/tallowin/codec/LogonCommandRecord.h"

namespace {

constexpr char16_t OldUseDefaultMarker[] = u"*";

template <class Coder, class Command>
void CodeFields(Coder& c, Command& command)
{
    const bool hasCurrentLayout = c.Has("3.95");
    if (command.AccountForm() && hasCurrentLayout)
        c.Boolean(command.m_useDefault);
    c.Wide(command.m_command);
    if (hasCurrentLayout)
        c.Wide(command.m_workDir);
    c.Boolean(command.m_execAsService);
    if (hasCurrentLayout)
        c.Boolean(command.m_noLoadProfile);
    c.Uint32(command.m_maxWaitTime).Boolean(command.m_allowJobBreakaway);
    if constexpr (Coder::Reading) {
        if (command.AccountForm() && !hasCurrentLayout) {
            // Needs m_command already read: "*" gives true and then an empty command, other text
            // gives false and stays.
            command.m_useDefault = command.m_command == OldUseDefaultMarker;
            if (command.m_useDefault)
                command.m_command.clear();
        }
    }
}

} // namespace

void EncodeLogonCommand(FieldWriter& out, const LogonCommand& command)
{
    CodeFields(out, command);
}

void DecodeLogonCommand(FieldReader& in, LogonCommand& command)
{
    CodeFields(in, command);
}
