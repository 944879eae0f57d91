// The texts of the result objects.
#include "foundation/KvLibResult.h"

#include "foundation/SystemErrorText.h"
#include "foundation/TextHelpers.h"

widestring DescribeWindowsError(DWORD errorCode) { return SystemErrorTextWide(errorCode); }

namespace KvLib {

// Reads other through its virtual accessors, so an override is copied by what it reports; copying
// a success also clears the code of a failure held here.
void ApiResult::Assign(const ApiResult& other)
{
    m_functionName = other.FunctionName();
    m_errorCode = other.ErrorCode();
}

widestring ApiResult::SuccessText() const
{
    widestring text = FunctionName();
    text += u" succeeded.";
    return text;
}

// With code 6 from WaitForSingleObject(), a Windows result gives "WaitForSingleObject() failed:
// Windows error: 6: " and the system's text; without source and text the end is "failed: error
// code: 6."
widestring ApiResult::FailureText() const
{
    widestring text = FunctionName();
    text += u" failed: ";
    const widestring source = ErrorSource();
    if (source.empty()) {
        text += u"error code: ";
    } else {
        text += source;
        text += u" error: ";
    }
    text += NumberToWideString(ErrorCode(), 10, 0);
    const widestring errorText = ErrorText();
    if (errorText.empty()) {
        text += u".";
    } else {
        text += u": ";
        text += errorText;
    }
    return text;
}

void ApiResult::Record(const widestring& functionName, DWORD errorCode)
{
    m_functionName = functionName;
    m_errorCode = errorCode;
}

} // namespace KvLib
