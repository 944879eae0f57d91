// KvLib result objects. Every wrapped Windows call is made on one: a failed call records the name
// of the Windows function and its error code, and the object builds the texts that report them.
// Each result class exists in two error policies that differ only in the last step of a failed
// call: the raising policy (StatusBase) throws the family's exception at once, the recording
// policy (FileStatusBase) keeps the failure for the caller to word. A recorded failure stays until
// another replaces it or Assign copies another state in; a later success does not clear it.
// Result objects have no lock: one thread uses an object at a time.
#pragma once

#include "foundation/TextClasses.h"

// The system text of a Windows error code, as UTF-16.
widestring DescribeWindowsError(DWORD errorCode);

namespace KvLib {

// The interface of every result object.
class ApiResult {
public:
    explicit ApiResult(DWORD errorCode = 0) : m_errorCode(errorCode) {}
    // A copy starts clean, and assignment leaves the target's state: only Assign copies a state.
    ApiResult(const ApiResult&) : m_errorCode(0) {}
    ApiResult& operator=(const ApiResult&) { return *this; }
    virtual ~ApiResult() = default;

    virtual bool Succeeded() const = 0;
    virtual bool Failed() const { return !Succeeded(); }
    // The function whose failure was recorded last, as the wrapper spells it; empty before any.
    virtual widestring FunctionName() const { return m_functionName; }
    virtual DWORD ErrorCode() const { return m_errorCode; }
    virtual widestring ErrorText() const { return widestring(); }
    virtual widestring ResultText() const { return Succeeded() ? SuccessText() : FailureText(); }
    virtual void Assign(const ApiResult& other);
    virtual widestring ErrorSource() const { return widestring(); }
    // FunctionName() and " succeeded.".
    virtual widestring SuccessText() const;
    // FunctionName(), " failed: ", then "<ErrorSource()> error: " (or "error code: " without a
    // source), the code in decimal, then ": <ErrorText()>" (or "." without a text).
    virtual widestring FailureText() const;

protected:
    void Record(const widestring& functionName, DWORD errorCode);

private:
    widestring m_functionName;  // empty while nothing has failed
    DWORD m_errorCode;          // 0: success
};

// Raising policy: a failed object raises Exception, built from it.
class StatusBase : public ApiResult {
protected:
    using ApiResult::ApiResult;

    template <class Exception>
    void ApplyPolicy() const
    {
        if (Failed())
            throw Exception(*this);
    }
};

// Recording policy: the failure stays in the object.
class FileStatusBase : public ApiResult {
protected:
    using ApiResult::ApiResult;

    template <class Exception>
    void ApplyPolicy() const
    {
    }
};

// The result of Windows calls: succeeded while the error code is 0; texts from the system.
template <class Policy>
class WindowsResult : public Policy {
public:
    explicit WindowsResult(DWORD errorCode = 0) : Policy(errorCode) {}

    bool Succeeded() const override { return this->ErrorCode() == 0; }
    widestring ErrorText() const override { return DescribeWindowsError(this->ErrorCode()); }
    widestring ErrorSource() const override { return u"Windows"; }

protected:
    // Ends a wrapped call: when it returned its failure value, records functionName with the last
    // error, so that a last error of 0 makes it no failure (how a valid 0xFFFFFFFF from GetFileSize or
    // SetFilePointer is told from an error); then applies the policy (a raising object that holds any
    // failure raises). True unless this call failed, so that the caller may set its outputs.
    template <class Exception>
    bool Conclude(bool failureValue, const char16_t* functionName)
    {
        const DWORD lastError = failureValue ? GetLastError() : 0;
        if (failureValue)
            this->Record(functionName, lastError);
        this->template ApplyPolicy<Exception>();
        return lastError == 0;
    }

    // Records a failure the wrapper detected itself (such as a short write), then applies the policy.
    template <class Exception>
    void ConcludeWith(const char16_t* functionName, DWORD errorCode)
    {
        this->Record(functionName, errorCode);
        this->template ApplyPolicy<Exception>();
    }
};

using Win32Result = WindowsResult<StatusBase>;
using FileResult = WindowsResult<FileStatusBase>;

} // namespace KvLib
