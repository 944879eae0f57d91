/*
 * Ties one user of the random source to a scope and turns an error collected at the start into an
 * exception.
 */
#include "foundation/DuDarRandomScope.h"

#include "foundation/DuDarRandom.h"

DuDarRandomException::DuDarRandomException(ErrorInfo& errors)
    : m_message("DuDarRandom::Init() failed with the following error info:\n")
{
    const DuDarString texts = errors.Format("\n");
    // A nonzero af_ marks a failed allocation; if only texts failed, the heading stands alone.
    if (m_message.af_ == 0 && texts.af_ == 0)
        m_message.append(texts, 0, DuDarString::npos);
}

const char* DuDarRandomException::what() const noexcept { return m_message.af_ != 0 ? "" : m_message.c_str(); }

DuDarRandomScope::DuDarRandomScope()
{
    DuDarRandom::Init(m_errors);
    if (m_errors.HasErrors())
        throw DuDarRandomException(m_errors);
}

DuDarRandomScope::~DuDarRandomScope() { DuDarRandom::Release(); }
