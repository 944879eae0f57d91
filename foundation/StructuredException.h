// Win32 structured exceptions as ordinary exceptions: StructuredException holds the code, and one
// subclass per known code is raised for it by the per-thread translator.
#pragma once

#include <windows.h>

#include <exception>

// Not a TException: a handler for TException does not receive it.
class StructuredException : public std::exception {
public:
    explicit StructuredException(DWORD code) : code_(code) {}
    DWORD Code() const { return code_; }
    // The code's EXCEPTION_* name, or "unrecognized structured exception".
    const char* what() const noexcept override;

    // The translator: raises the subclass of code, or a StructuredException of an unknown code.
    [[noreturn]] static void Translate(unsigned int code, EXCEPTION_POINTERS* pointers);

private:
    DWORD code_;
};

// The name what() gives for code.
const char* StructuredExceptionName(DWORD code);

// The exception raised for one structured-exception code.
template <DWORD kCode>
class StructuredExceptionOf : public StructuredException {
public:
    StructuredExceptionOf() : StructuredException(kCode) {}
};

using SE_DatatypeMisalignment = StructuredExceptionOf<EXCEPTION_DATATYPE_MISALIGNMENT>;
using SE_Breakpoint = StructuredExceptionOf<EXCEPTION_BREAKPOINT>;
using SE_SingleStep = StructuredExceptionOf<EXCEPTION_SINGLE_STEP>;
using SE_AccessViolation = StructuredExceptionOf<EXCEPTION_ACCESS_VIOLATION>;
using SE_NoncontinuableException = StructuredExceptionOf<EXCEPTION_NONCONTINUABLE_EXCEPTION>;
using SE_ArrayBoundsExceeded = StructuredExceptionOf<EXCEPTION_ARRAY_BOUNDS_EXCEEDED>;
using SE_FltDenormalOperand = StructuredExceptionOf<EXCEPTION_FLT_DENORMAL_OPERAND>;
using SE_FltDivideByZero = StructuredExceptionOf<EXCEPTION_FLT_DIVIDE_BY_ZERO>;
using SE_FltInexactResult = StructuredExceptionOf<EXCEPTION_FLT_INEXACT_RESULT>;
using SE_FltInvalidOperation = StructuredExceptionOf<EXCEPTION_FLT_INVALID_OPERATION>;
using SE_FltOverflow = StructuredExceptionOf<EXCEPTION_FLT_OVERFLOW>;
using SE_FltStackCheck = StructuredExceptionOf<EXCEPTION_FLT_STACK_CHECK>;
using SE_FltUnderflow = StructuredExceptionOf<EXCEPTION_FLT_UNDERFLOW>;
using SE_IntDivideByZero = StructuredExceptionOf<EXCEPTION_INT_DIVIDE_BY_ZERO>;
using SE_IntOverflow = StructuredExceptionOf<EXCEPTION_INT_OVERFLOW>;
using SE_PrivInstruction = StructuredExceptionOf<EXCEPTION_PRIV_INSTRUCTION>;

// Installs StructuredException::Translate for the calling thread.
void InstallStructuredExceptionTranslator();
