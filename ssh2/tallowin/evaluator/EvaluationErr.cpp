/*
 * Raises failures that carry a wide text and gets that text back from a caught exception.
 */
#include "ssh2/tallowin/evaluator/EvaluationErr.h"

#include "foundation/TextConversion.h"

EvaluationErr::EvaluationErr(const std::u16string& message)
    : WException(widestring(message.data(), static_cast<DWORD>(message.size()))), m_text(message)
{
}

void RaiseEvaluationErr(const std::u16string& message)
{
    throw EvaluationErr(message);
}

std::u16string WideMessageOf(const TException& error)
{
    // Text() returns the stored characters directly, so they take no detour through the narrow
    // message.
    if (const auto* evaluation = dynamic_cast<const EvaluationErr*>(&error))
        return evaluation->Text();
    return ToWideString(error.BuildAnsiMessage());
}
