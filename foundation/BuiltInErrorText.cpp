// The built-in English texts of common Windows and Winsock codes.
#include "foundation/BuiltInErrorText.h"

#include <cstdio>

namespace {

// One table row. The text points at a string literal, so it lives as long as the program and the
// whole table can be a compile-time constant.
struct BuiltInText {
    DWORD code;
    const char* text;
};

// The codes are written in decimal and kept in ascending order for the reader; the look-up does
// not depend on the order, but of two rows with the same code only the first would be found. Long
// texts are split into adjacent literals that the compiler joins, so the blank at the end of a
// piece is needed to keep two words apart.
constexpr BuiltInText kBuiltInTexts[] = {
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {14, "Not enough storage is available to complete this operation."},
    {86, "The specified network password is not correct."},
    {2221, "The user name could not be found."},
    {2226, "This operation is only allowed on the primary domain controller of the domain."},
    {2245, "The password does not meet the password policy requirements. Check the minimum password length, "
           "password complexity and password history requirements."},
    {2351, "This computer name is invalid."},
    {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {10009, "The file handle supplied is not valid."},
    {10013, "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {10014, "The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
    {10022, "An invalid argument was supplied."},
    {10024, "Too many open sockets."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10036, "A blocking operation is currently executing."},
    {10037, "An operation was attempted on a non-blocking socket that already had an operation in progress."},
    {10048, "Only one usage of each socket address (protocol/network address/port) is normally permitted."},
    {10049, "The requested address is not valid in its context."},
    {10050, "A socket operation encountered a dead network."},
    {10052, "The connection has been broken due to keep-alive activity detecting a failure while the operation "
            "was in progress."},
    {10053, "An established connection was aborted by the software in your host machine."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10057, "A request to send or receive data was disallowed because the socket is not connected and (when "
            "sending on a datagram socket using a sendto call) no address was supplied."},
    {10058, "A request to send or receive data was disallowed because the socket had already been shut down in "
            "that direction with a previous shutdown call."},
    {10060, "A connection attempt failed because the connected party did not properly respond after a period of "
            "time, or established connection failed because connected host has failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
    {11001, "No such host is known."},
};

} // namespace

// Returns a text for every code, never an empty one. A code without a row, 0 included, gets the
// fallback: 10051 gives "Error code 0x2743 received."
std::string BuiltInErrorText(DWORD code)
{
    // A linear scan is enough for a table this short; the literal is copied into the returned
    // string.
    for (const BuiltInText& entry : kBuiltInTexts)
        if (entry.code == code)
            return entry.text;
    // The longest result has 13 + 8 + 10 = 31 characters plus the terminator, so 64 bytes cannot
    // be too few.
    char text[64];
    // DWORD is an unsigned long, whereas %x expects an unsigned int; both have 32 bits on Windows,
    // so the cast loses nothing.
    std::snprintf(text, sizeof(text), "Error code 0x%x received.", static_cast<unsigned>(code));
    return text;
}

