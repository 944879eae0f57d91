// TException and SystemError.
#include "foundation/Exceptions.h"

#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"

TException::TException(const widestring& message)
    : messageIsWide_(true), wideMessage_(message), narrowMessage_(GetACP())
{
}

TException::TException(const cpstring& message) : messageIsWide_(false), narrowMessage_(message) {}

const cpstring& TException::BuildAnsiMessage() const
{
    if (messageIsWide_ && narrowMessage_.empty())
        narrowMessage_.assign(ToCodePageString(wideMessage_, GetACP()));
    return narrowMessage_;
}

const char* TException::what() const noexcept { return BuildAnsiMessage().Text(); }

cpstring TException::NarrowMessage(const TException& exception) { return exception.BuildAnsiMessage(); }

SystemError::SystemError(DWORD code) : TException(SystemErrorMessage(code)), code_(code) {}
