/*
 * Converts the message at construction, so what() only returns a stored pointer.
 */
#include "ssh2/tallowin/codec/CodecExceptions.h"

#include "ssh2/tallowin/support/CodePageText.h"

#include <windows.h>

CUnicodeException::CUnicodeException(const std::u16string& message)
    : m_message(message), m_narrowMessage(WideToStdString(message, GetACP()))
{
}
