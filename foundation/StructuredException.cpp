// The structured-exception table: code, name and the subclass raised for it.
#include "foundation/StructuredException.h"

#include <eh.h>

namespace {

// Makes throwing E a plain function, so that a table row can hold it as a pointer.
template <class E>
[[noreturn]] void Raise()
{
    throw E();
}

struct KnownException {
    DWORD code;
    const char* name;
    void (*raise)();
};

// The code is a template argument because it also selects the exception type, so a row's code and
// type cannot differ.
template <DWORD kCode>
constexpr KnownException Row(const char* name)
{
    return {kCode, name, &Raise<StructuredExceptionOf<kCode>>};
}

constexpr KnownException kKnownExceptions[] = {
    Row<EXCEPTION_DATATYPE_MISALIGNMENT>("EXCEPTION_DATATYPE_MISALIGNMENT"),
    Row<EXCEPTION_BREAKPOINT>("EXCEPTION_BREAKPOINT"),
    Row<EXCEPTION_SINGLE_STEP>("EXCEPTION_SINGLE_STEP"),
    Row<EXCEPTION_ACCESS_VIOLATION>("EXCEPTION_ACCESS_VIOLATION"),
    Row<EXCEPTION_NONCONTINUABLE_EXCEPTION>("EXCEPTION_NONCONTINUABLE_EXCEPTION"),
    Row<EXCEPTION_ARRAY_BOUNDS_EXCEEDED>("EXCEPTION_ARRAY_BOUNDS_EXCEEDED"),
    Row<EXCEPTION_FLT_DENORMAL_OPERAND>("EXCEPTION_FLT_DENORMAL_OPERAND"),
    Row<EXCEPTION_FLT_DIVIDE_BY_ZERO>("EXCEPTION_FLT_DIVIDE_BY_ZERO"),
    Row<EXCEPTION_FLT_INEXACT_RESULT>("EXCEPTION_FLT_INEXACT_RESULT"),
    Row<EXCEPTION_FLT_INVALID_OPERATION>("EXCEPTION_FLT_INVALID_OPERATION"),
    Row<EXCEPTION_FLT_OVERFLOW>("EXCEPTION_FLT_OVERFLOW"),
    Row<EXCEPTION_FLT_STACK_CHECK>("EXCEPTION_FLT_STACK_CHECK"),
    Row<EXCEPTION_FLT_UNDERFLOW>("EXCEPTION_FLT_UNDERFLOW"),
    Row<EXCEPTION_INT_DIVIDE_BY_ZERO>("EXCEPTION_INT_DIVIDE_BY_ZERO"),
    Row<EXCEPTION_INT_OVERFLOW>("EXCEPTION_INT_OVERFLOW"),
    Row<EXCEPTION_PRIV_INSTRUCTION>("EXCEPTION_PRIV_INSTRUCTION"),
};

// Null for a code outside the table; both the names and the translator depend on this lookup.
const KnownException* FindKnown(DWORD code)
{
    for (const KnownException& known : kKnownExceptions)
        if (known.code == code)
            return &known;
    return nullptr;
}

} // namespace

const char* StructuredExceptionName(DWORD code)
{
    const KnownException* known = FindKnown(code);
    return known ? known->name : "unrecognized structured exception";
}

// Returns static text, so nothing is allocated and the pointer outlives the exception.
const char* StructuredException::what() const noexcept { return StructuredExceptionName(code_); }

void StructuredException::Translate(unsigned int code, EXCEPTION_POINTERS* /*pointers*/)
{
    // raise does not return, so the throw below is reached only by codes outside the table. An
    // integer division by zero arrives as SE_IntDivideByZero, which a handler for
    // StructuredException catches too.
    if (const KnownException* known = FindKnown(code))
        known->raise();
    throw StructuredException(code);
}

// The C runtime keeps the translator per thread, and MSVC requires /EHa for it.
void InstallStructuredExceptionTranslator() { _set_se_translator(&StructuredException::Translate); }
