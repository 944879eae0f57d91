// The KvLib exception family: raised by the wrappers of the raising policy, each carrying the
// texts of the result object that failed.
#pragma once

#include "foundation/Exceptions.h"
#include "foundation/KvLibResult.h"

namespace KvLib {

// Root of the family; its wide message is authoritative.
class BaseException : public TException {
public:
    explicit BaseException(const widestring& message) : TException(message) {}
};

// A failed result: the message is its ResultText(), with its function name, code and error text.
template <class Code>
class BaseExceptionEx : public BaseException {
public:
    explicit BaseExceptionEx(const ApiResult& result)
        : BaseException(result.ResultText()),
          m_functionName(result.FunctionName()),
          m_errorCode(result.ErrorCode()),
          m_errorText(result.ErrorText())
    {
    }

    const widestring& FunctionName() const { return m_functionName; }
    Code ErrorCode() const { return m_errorCode; }
    const widestring& ErrorText() const { return m_errorText; }

private:
    widestring m_functionName;
    Code m_errorCode;
    widestring m_errorText;
};

// Events and waits.
class EventException : public BaseExceptionEx<DWORD> {
public:
    using BaseExceptionEx::BaseExceptionEx;
};

// Files.
class FileException : public BaseExceptionEx<DWORD> {
public:
    using BaseExceptionEx::BaseExceptionEx;
};

// Directory operations and listings.
class DirException : public BaseExceptionEx<DWORD> {
public:
    using BaseExceptionEx::BaseExceptionEx;
};

// Registry keys.
class RegException : public BaseExceptionEx<DWORD> {
public:
    using BaseExceptionEx::BaseExceptionEx;
};

// Console bindings.
class ConsoleException : public BaseExceptionEx<DWORD> {
public:
    using BaseExceptionEx::BaseExceptionEx;
};

} // namespace KvLib
