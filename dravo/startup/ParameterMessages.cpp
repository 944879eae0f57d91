// Printing the parse messages.
#include "dravo/startup/ParameterMessages.h"

// Writes parse messages to the console in ascending group order; nothing is removed, so a repeated
// call prints them again.
bool ParameterMessages::PrintWarnings()
{
    for (const auto& [group, text] : m_warnings)
        WriteMessage(text, MessageWarning);
    return !m_warnings.empty();
}

bool ParameterMessages::PrintFirstError()
{
    if (m_errors.empty())
        return false;
    WriteMessage(m_errors.begin()->second, MessageError);
    return true;
}
