// The exception tables and the message formatting.
#include "wembic/QlrException.h"

#include <cstdarg>
#include <cstdio>

namespace qlr {

// Picks the printf format for `code` from the table the derived class passes and writes the
// message into the object's own buffer, so what() only returns it. `code` is an int because
// va_start needs a last parameter whose type promotion leaves alone. The text for an unlisted code
// reads no arguments.
QlrException::QlrException(const QlrFormat* table, std::size_t count, int code, ...) : m_table(table), m_code(BYTE(code))
{
    const char* format = "Unknown error.";
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].code == code)
            format = table[i].format;
    }
    va_list arguments;
    va_start(arguments, code);
    // Cuts a longer message to fit and still ends it with a zero.
    std::vsnprintf(m_message, sizeof m_message, format, arguments);
    va_end(arguments);
}

const QlrFormat IRsException::kTable[] = {
    {1, "InstructionResolver:\nCan't use appropriate terminal description file.\nReason: %s"},
    {2, "InstructionResolver: %s on %d"},
    {3, "InstructionResolver:\nIllegal resolving termination."},
    {4, "InstructionResolver:\nIllegal resolving termination."},
};
// Counted here, where the array's size is known; the class declares it without a bound.
const std::size_t IRsException::kCount = sizeof kTable / sizeof kTable[0];

const QlrFormat TEmException::kTable[] = {
    {1, "TerminalEmulator:\nCan't use appropriate terminal description file.\nReason: %s"},
    {2, "Error in function %s: %s"},
    {5, "Error instruction in state %d"},
    {6, "Error in function %s, code %d"},
};
const std::size_t TEmException::kCount = sizeof kTable / sizeof kTable[0];

} // namespace qlr

const qlr::QlrFormat SocketError::kTable[] = {
    {7, "Error occured while creating socket event.\nReason: %s"},
    {8, "Error occured while selecting socket events.\nReason: %s"},
    {9, "Connection attempt failed.\nReason: %s"},
};
const std::size_t SocketError::kCount = sizeof kTable / sizeof kTable[0];
