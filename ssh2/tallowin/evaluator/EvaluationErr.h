// The one exception of the settings command language and of the evaluators: a wide message.
#pragma once

#include "foundation/Exceptions.h"

#include <string>

class EvaluationErr : public WException {
public:
    explicit EvaluationErr(const std::u16string& message);

    // The message as given.
    const std::u16string& Text() const { return m_text; }

private:
    std::u16string m_text;
};

[[noreturn]] void RaiseEvaluationErr(const std::u16string& message);

// The wide message of any exception of the TException family (a narrow one converted first).
std::u16string WideMessageOf(const TException& error);
