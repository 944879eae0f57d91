// The message table: one row per code, in ascending order of the code.
#include "kernel/system_texts.h"

#include <sspi.h>

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// Turns a numeric error code into a fixed English text by binary search over one constant table.
// Each row pairs a code with a string literal, and Status brings the signed security statuses into
// the same unsigned number space as the other codes. The search relies on strictly rising codes,
// so IsAscending walks the table during compilation and a static assertion stops the build when
// the order is broken. SystemMessageText is the entry point and the one part that works at run
// time. Nothing here is written after compilation, so there is no set-up call to make and no lock
// to take.
struct MessageRow {
    // The sort key, compared as an unsigned 32-bit number. That matters for failure statuses,
    // whose top bit is set: SEC_E_INSUFFICIENT_MEMORY is 0x80090300, which is -2146893056 as a
    // signed value but 2148074240 here. It therefore belongs near the end of the table, not before
    // ERROR_SUCCESS.
    DWORD code;
    // Points to a string literal, so it stays valid for the life of the program and nobody frees
    // it. No row holds a null pointer, which lets the lookup use nullptr to mean that the code has
    // no row.
    const char* text;
};

// A security-package status as the message number it is.
constexpr DWORD Status(SECURITY_STATUS status) { return static_cast<DWORD>(status); }

// A new row goes where its number falls, whatever family its name belongs to: WAIT_TIMEOUT is 258
// and so sits among the ERROR_ rows. Two names for one number cannot both have a row;
// SEC_E_NOT_SUPPORTED, for instance, is the same value as SEC_E_UNSUPPORTED_FUNCTION. Where a text
// is split over several literals, the compiler joins them with nothing in between, so the space at
// the end of a piece is part of the sentence. Leave out the final line end, and write inserts as
// plain %1 and %2, since nothing in this table or its lookup expands them.
constexpr MessageRow kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_ARENA_TRASHED, "The storage control blocks were destroyed."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_BLOCK, "The storage control block address is invalid."},
    {ERROR_BAD_ENVIRONMENT, "The environment is incorrect."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_CURRENT_DIRECTORY, "The directory cannot be removed."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_BAD_COMMAND, "The device does not recognize the command."},
    {ERROR_CRC, "Data error (cyclic redundancy check)."},
    {ERROR_BAD_LENGTH, "The program issued a command but the command length is incorrect."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_NETWORK_ACCESS_DENIED, "Network access is denied."},
    {ERROR_BAD_NET_NAME, "The network name cannot be found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_OUT_OF_STRUCTURES, "Storage to process this request is not available."},
    {ERROR_INVALID_PASSWORD, "The specified network password is not correct."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_INVALID_LEVEL, "The system call level is not correct."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_WAIT_NO_CHILDREN, "There are no child processes to wait for."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_SEEK_ON_DEVICE, "The file pointer cannot be set on the specified device or file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_NOT_LOCKED, "The segment is already unlocked."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_BAD_PIPE, "The pipe state is invalid."},
    {ERROR_PIPE_BUSY, "All pipe instances are busy."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_PARTIAL_COPY, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
    {ERROR_PIPE_CONNECTED, "There is a process on other end of the pipe."},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_UNRECOGNIZED_VOLUME,
     "The volume does not contain a recognized file system.\r\n"
     "Please make sure that all required file system drivers are loaded and that the volume is not corrupted."},
    {ERROR_FILE_INVALID,
     "The volume for a file has been externally altered so that the opened file is no longer valid."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_REGISTRY_RECOVERED,
     "One of the files in the registry database had to be recovered by use of a log or alternate copy. "
     "The recovery was successful."},
    {ERROR_REGISTRY_CORRUPT,
     "The registry is corrupted. The structure of one of the files containing registry data is corrupted, "
     "or the system's memory image of the file is corrupted, or the file could not be recovered because "
     "the alternate copy or log was absent or corrupted."},
    {ERROR_REGISTRY_IO_FAILED,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not read in, "
     "or write out, or flush, one of the files that contain the system's image of the registry."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_CHILD_MUST_BE_VOLATILE, "Cannot create a stable subkey under a volatile parent key."},
    {ERROR_NOTIFY_ENUM_DIR,
     "A notify change request is being completed and the information is not being returned in the "
     "caller's buffer. The caller now needs to enumerate the files to find the changes."},
    {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service."},
    {ERROR_PROCESS_ABORTED, "The process terminated unexpectedly."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed."},
    {ERROR_INVALID_DLL, "One of the library files needed to run this application is damaged."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, "Unable to remove the file to be replaced."},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, "Unable to move the replacement file to the file to be replaced."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_CONNECTION_REFUSED, "The remote system refused the network connection."},
    {ERROR_CONNECTION_ABORTED, "The network connection was aborted by the local system."},
    {ERROR_NOT_ALL_ASSIGNED, "Not all privileges referenced are assigned to the caller."},
    {ERROR_UNKNOWN_REVISION, "The revision level is unknown."},
    {ERROR_INVALID_OWNER, "This security ID may not be assigned as the owner of this object."},
    {ERROR_NO_SUCH_LOGON_SESSION, "A specified logon session does not exist. It may already have been terminated."},
    {ERROR_NO_SUCH_USER, "The specified user does not exist."},
    {ERROR_NO_SUCH_GROUP, "The specified group does not exist."},
    {ERROR_WRONG_PASSWORD, "Unable to update the password. The value provided as the current password is incorrect."},
    {ERROR_LOGON_FAILURE, "Logon failure: unknown user name or bad password."},
    {ERROR_NONE_MAPPED, "No mapping between account names and security IDs was done."},
    {ERROR_INVALID_ACL, "The access control list (ACL) structure is invalid."},
    {ERROR_INVALID_SID, "The security ID structure is invalid."},
    {ERROR_INVALID_SECURITY_DESCR, "The security descriptor structure is invalid."},
    {ERROR_NO_SUCH_DOMAIN, "The specified domain either does not exist or could not be contacted."},
    {ERROR_INTERNAL_ERROR, "An internal error occurred."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_INVALID_MENU_HANDLE, "Invalid menu handle."},
    {ERROR_INVALID_CURSOR_HANDLE, "Invalid cursor handle."},
    {ERROR_INVALID_ACCEL_HANDLE, "Invalid accelerator table handle."},
    {ERROR_INVALID_HOOK_HANDLE, "Invalid hook handle."},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class."},
    {ERROR_WINDOW_OF_OTHER_THREAD, "Invalid window; it belongs to other thread."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_INVALID_INDEX, "Invalid index."},
    {ERROR_INVALID_ICON_HANDLE, "Invalid icon handle."},
    {ERROR_CLIPBOARD_NOT_OPEN, "Thread does not have a clipboard open."},
    {ERROR_CONTROL_ID_NOT_FOUND, "Control ID not found."},
    {ERROR_NOT_CHILD_WINDOW, "The window is not a child window."},
    {ERROR_NO_SYSTEM_RESOURCES, "Insufficient system resources exist to complete the requested service."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_INVALID_MONITOR_HANDLE, "Invalid monitor handle."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {NERR_UserNotFound, "The user name could not be found."},
    {NERR_NotPrimary, "This operation is only allowed on the primary domain controller of the domain."},
    {NERR_PasswordTooShort,
     "The password does not meet the password policy requirements. Check the minimum password length, "
     "password complexity and password history requirements."},
    {NERR_InvalidComputer, "This computer name is invalid."},
    {WSAEINTR, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {WSAEBADF, "The file handle supplied is not valid."},
    {WSAEACCES, "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {WSAEFAULT, "The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
    {WSAEINVAL, "An invalid argument was supplied."},
    {WSAEMFILE, "Too many open sockets."},
    {WSAEWOULDBLOCK, "A non-blocking socket operation could not be completed immediately."},
    {WSAEINPROGRESS, "A blocking operation is currently executing."},
    {WSAEALREADY, "An operation was attempted on a non-blocking socket that already had an operation in progress."},
    {WSAENOTSOCK, "An operation was attempted on something that is not a socket."},
    {WSAEDESTADDRREQ, "A required address was omitted from an operation on a socket."},
    {WSAEMSGSIZE,
     "A message sent on a datagram socket was larger than the internal message buffer or some other network "
     "limit, or the buffer used to receive a datagram into was smaller than the datagram itself."},
    {WSAEPROTOTYPE,
     "A protocol was specified in the socket function call that does not support the semantics of the socket "
     "type requested."},
    {WSAENOPROTOOPT,
     "An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt call."},
    {WSAEPROTONOSUPPORT,
     "The requested protocol has not been configured into the system, or no implementation for it exists."},
    {WSAESOCKTNOSUPPORT, "The support for the specified socket type does not exist in this address family."},
    {WSAEOPNOTSUPP, "The attempted operation is not supported for the type of object referenced."},
    {WSAEPFNOSUPPORT,
     "The protocol family has not been configured into the system or no implementation for it exists."},
    {WSAEAFNOSUPPORT, "An address incompatible with the requested protocol was used."},
    {WSAEADDRINUSE, "Only one usage of each socket address (protocol/network address/port) is normally permitted."},
    {WSAEADDRNOTAVAIL, "The requested address is not valid in its context."},
    {WSAENETDOWN, "A socket operation encountered a dead network."},
    {WSAENETUNREACH, "A socket operation was attempted to an unreachable network."},
    {WSAENETRESET,
     "The connection has been broken due to keep-alive activity detecting a failure while the operation was in "
     "progress."},
    {WSAECONNABORTED, "An established connection was aborted by the software in your host machine."},
    {WSAECONNRESET, "An existing connection was forcibly closed by the remote host."},
    {WSAENOBUFS,
     "An operation on a socket could not be performed because the system lacked sufficient buffer space or "
     "because a queue was full."},
    {WSAEISCONN, "A connect request was made on an already connected socket."},
    {WSAENOTCONN,
     "A request to send or receive data was disallowed because the socket is not connected and (when sending on "
     "a datagram socket using a sendto call) no address was supplied."},
    {WSAESHUTDOWN,
     "A request to send or receive data was disallowed because the socket had already been shut down in that "
     "direction with a previous shutdown call."},
    {WSAETOOMANYREFS, "Too many references to some kernel object."},
    {WSAETIMEDOUT,
     "A connection attempt failed because the connected party did not properly respond after a period of time, "
     "or established connection failed because connected host has failed to respond."},
    {WSAECONNREFUSED, "No connection could be made because the target machine actively refused it."},
    {WSAELOOP, "Cannot translate name."},
    {WSAENAMETOOLONG, "Name component or name was too long."},
    {WSAEHOSTDOWN, "A socket operation failed because the destination host was down."},
    {WSAEHOSTUNREACH, "A socket operation was attempted to an unreachable host."},
    {WSAENOTEMPTY, "Cannot remove a directory that is not empty."},
    {WSAEPROCLIM,
     "A Windows Sockets implementation may have a limit on the number of applications that may use it "
     "simultaneously."},
    {WSASYSNOTREADY,
     "WSAStartup cannot function at this time because the underlying system it uses to provide network services "
     "is currently unavailable."},
    {WSAVERNOTSUPPORTED, "The Windows Sockets version requested is not supported."},
    {WSANOTINITIALISED, "Either the application has not called WSAStartup, or WSAStartup failed."},
    {WSAEDISCON,
     "Returned by WSARecv or WSARecvFrom to indicate the remote party has initiated a graceful shutdown "
     "sequence."},
    {WSATYPE_NOT_FOUND, "The specified class was not found."},
    {WSAHOST_NOT_FOUND, "No such host is known."},
    {WSATRY_AGAIN,
     "This is usually a temporary error during hostname resolution and means that the local server did not "
     "receive a response from an authoritative server."},
    {WSANO_RECOVERY, "A non-recoverable error occurred during a database lookup."},
    {WSANO_DATA, "The requested name is valid, but no data of the requested type was found."},
    {ERROR_RESOURCE_LANG_NOT_FOUND,
     "The specified resource language ID cannot be found in the image file."},
    {Status(SEC_I_CONTINUE_NEEDED),
     "The function completed successfully, but must be called again to complete the context"},
    {Status(SEC_I_COMPLETE_NEEDED), "The function completed successfully, but CompleteToken must be called"},
    {Status(SEC_I_COMPLETE_AND_CONTINUE),
     "The function completed successfully, but both CompleteToken and this function must be called to complete "
     "the context"},
    {Status(SEC_I_RENEGOTIATE), "The context data must be renegotiated with the peer."},
    {Status(SEC_E_INSUFFICIENT_MEMORY), "Not enough memory is available to complete this request"},
    {Status(SEC_E_INVALID_HANDLE), "The handle specified is invalid"},
    {Status(SEC_E_UNSUPPORTED_FUNCTION), "The function requested is not supported"},
    {Status(SEC_E_TARGET_UNKNOWN), "The specified target is unknown or unreachable"},
    {Status(SEC_E_INTERNAL_ERROR), "The Local Security Authority cannot be contacted"},
    {Status(SEC_E_SECPKG_NOT_FOUND), "The requested security package does not exist"},
    {Status(SEC_E_INVALID_TOKEN), "The token supplied to the function is invalid"},
    {Status(SEC_E_QOP_NOT_SUPPORTED), "The per-message Quality of Protection is not supported by the security package"},
    {Status(SEC_E_LOGON_DENIED), "The logon attempt failed"},
    {Status(SEC_E_UNKNOWN_CREDENTIALS), "The credentials supplied to the package were not recognized"},
    {Status(SEC_E_NO_CREDENTIALS), "No credentials are available in the security package"},
    {Status(SEC_E_MESSAGE_ALTERED), "The message or signature supplied for verification has been altered"},
    {Status(SEC_E_OUT_OF_SEQUENCE), "The message supplied for verification is out of sequence"},
    {Status(SEC_E_NO_AUTHENTICATING_AUTHORITY), "No authority could be contacted for authentication."},
    {Status(SEC_E_CONTEXT_EXPIRED), "The context has expired and can no longer be used."},
    {Status(SEC_E_INCOMPLETE_MESSAGE), "The supplied message is incomplete.  The signature was not verified."},
    {Status(SEC_E_BUFFER_TOO_SMALL), "The buffers supplied to a function was too small."},
    {Status(SEC_E_WRONG_PRINCIPAL), "The target principal name is incorrect."},
    {Status(SEC_E_TIME_SKEW), "The clocks on the client and server machines are skewed."},
};

// Compares each row with the one before it. Neighbours are enough, because if every code is
// greater than its predecessor, any later code is greater than any earlier one. The function is
// constexpr so that the static assertion below can evaluate it, which means the check costs
// nothing at run time. It must stay free of anything that a constant expression does not allow,
// such as a call to an ordinary run-time function.
constexpr bool IsAscending()
{
    // Starts at 1 because the body reads row i - 1. The first pass compares ERROR_SUCCESS (0) with
    // ERROR_INVALID_FUNCTION (1), and the last one compares the final two rows, so no index leaves
    // the array. The bound comes from the array itself and follows the table when rows are added
    // or removed.
    for (std::size_t i = 1; i < std::size(kMessages); ++i) {
        // Equal codes fail as well as falling ones: 5 followed by 5 is refused just like 5
        // followed by 3. With a plain greater-than test a duplicate would pass, and the lookup
        // would then stop at the first of the two rows, leaving the second text unreachable
        // without any sign of it.
        if (kMessages[i - 1].code >= kMessages[i].code)
            return false;
    }
    // Reached only when no neighbouring pair was out of order.
    return true;
}
// The order has to be proved here because the lookup cannot notice a breach. Take codes 0, 1, 5, 3
// and a search for 3: once the search has looked at the 5, it drops everything from there on as
// too large, ends on the row with 5, finds no match and reports a missing text although the row
// for 3 exists. A misplaced row would thus look like an unknown code, and only for some inputs.
// Keep this assertion if the table is ever split or moved, for as long as the search stays binary.
static_assert(IsAscending(), "the message table is searched by halves");

} // namespace

// Looks the code up by its number alone, so a Win32 error, a Winsock error and a security status
// all go through the same path. The result points into the table's own literals: the caller must
// neither free nor modify it, and may keep it as long as it likes. A caller has to test for
// nullptr before using the text, and has to deal with any inserts itself, as ERROR_BAD_EXE_FORMAT
// comes back with its %1 still in place. The thread's last error is left alone, even when there is
// no text.
const char* SystemMessageText(DWORD code)
{
    // Finds the first row whose code is not less than the one asked for, halving the remaining
    // range at each step. The comparison takes a row on the left and a bare number on the right,
    // the argument order that lower_bound uses, so no dummy MessageRow has to be built for the
    // search. Asking for 5 lands on the row of ERROR_ACCESS_DENIED. Asking for 20, which has no
    // row, lands on the next higher one, ERROR_NOT_READY with 21. Asking for 0xFFFFFFFF, which is
    // above every code in the table, gives the end position.
    auto row = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                                [](const MessageRow& r, DWORD c) { return r.code < c; });
    // Landing on a row does not yet mean a match, so the code is compared again: the search for 20
    // that stopped at 21 yields nullptr here instead of the text for a different error. The end
    // test must come first, because the end position is not a row and reading its code would go
    // past the array; the && skips the second test in that case. Both tests together form the
    // condition of the ?: operator, so either one failing gives nullptr.
    return row != std::end(kMessages) && row->code == code ? row->text : nullptr;
}

} // namespace platform
