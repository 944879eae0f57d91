// TException and SystemError.
#include "foundation/Exceptions.h"

#include "foundation/OutOfMemoryHandler.h"
#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"

// The empty narrowMessage_ is what BuildAnsiMessage takes as "not converted yet".
TException::TException(const widestring& message)
    : messageIsWide_(true), wideMessage_(message), narrowMessage_(GetACP())
{
}

TException::TException(const cpstring& message) : messageIsWide_(false), narrowMessage_(message) {}

const cpstring& TException::BuildAnsiMessage() const
{
    // The code page is read at the conversion, and a cached text stays as it is if the page
    // changes later. A message given narrow is never converted, even when empty.
    if (messageIsWide_ && narrowMessage_.empty())
        narrowMessage_.assign(ToCodePageString(wideMessage_, GetACP()));
    return narrowMessage_;
}

// what() may not raise: a conversion that runs out of memory gives the out-of-memory text instead
// of ending the process.
const char* TException::what() const noexcept
{
    try {
        return BuildAnsiMessage().Text();
    } catch (const std::bad_alloc&) {
        return OutOfMemory().what();
    }
}

// Returns a copy, so the text may outlive a temporary exception, as Kernel32Dll's RaiseFailure
// needs.
cpstring TException::NarrowMessage(const TException& exception) { return exception.BuildAnsiMessage(); }

SystemError::SystemError(DWORD code) : TException(SystemErrorMessage(code)), code_(code) {}

namespace {

// For "ReadFile" and code 5 this gives "The system function ReadFile failed: Windows error 5: "
// and the system text.
widestring FailedCallMessage(const cpstring& callName, DWORD code)
{
    widestring message(u"The system function ");
    message += ToWideString(callName);
    message += u" failed: ";
    message += SystemErrorMessage(code);
    return message;
}

} // namespace

SystemError::SystemError(const cpstring& callName, DWORD code)
    : TException(FailedCallMessage(callName, code)), code_(code)
{
}
