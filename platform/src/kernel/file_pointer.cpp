// SetFilePointer(Ex) and GetFileSize(Ex).
#include "kernel/errno_map.h"
#include "kernel/fail.h"
#include "kernel/file_object.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The origin of a move, or -1 with errno set; an unknown method gives -1 with EINVAL.
off_t OriginOf(int fd, DWORD method)
{
    struct stat st {};
    switch (method) {
    case FILE_BEGIN:
        return 0;
    case FILE_CURRENT:
        return lseek(fd, 0, SEEK_CUR);
    case FILE_END:
        return fstat(fd, &st) == 0 ? st.st_size : -1;
    default:
        errno = EINVAL;
        return -1;
    }
}

// Moves the file pointer by `distance` from the method's origin to a position of at most `limit`;
// ERROR_SUCCESS or the error, the pointer then unchanged.
DWORD MovePointer(int fd, std::int64_t distance, DWORD method, std::int64_t limit, std::int64_t& position)
{
    off_t origin = OriginOf(fd, method);
    if (origin < 0)
        return ErrorFromErrno(errno);
    std::int64_t target = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(origin), distance, &target))
        return ERROR_INVALID_PARAMETER;
    if (target < 0)
        return ERROR_NEGATIVE_SEEK;
    if (target > limit)
        return ERROR_INVALID_PARAMETER;
    off_t moved = lseek(fd, static_cast<off_t>(target), SEEK_SET);
    if (moved < 0)
        return ErrorFromErrno(errno);
    position = moved;
    return ERROR_SUCCESS;
}

// The size of the file, or -1 with the last error set.
std::int64_t SizeOf(HANDLE handle)
{
    auto file = ResolveFile(handle);
    if (!file)
        return -1;
    struct stat st {};
    if (fstat(file->Fd(), &st) != 0)
        return Fail(ErrorFromErrno(errno), std::int64_t(-1));
    return st.st_size;
}

DWORD LowPart(std::int64_t value) { return static_cast<DWORD>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu); }
DWORD HighPart(std::int64_t value) { return static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32); }

// A successful result equal to the failure value is told apart by a last error of NO_ERROR.
DWORD AmbiguousSuccess(DWORD result, DWORD failureValue)
{
    if (result == failureValue)
        SetLastError(NO_ERROR);
    return result;
}

} // namespace
} // namespace platform

// Without a high part the distance is a signed 32-bit value and the new position must fit 32 bits.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    std::int64_t distance = lDistanceToMove;
    std::int64_t limit = 0xFFFFFFFF;
    if (lpDistanceToMoveHigh != nullptr) {
        distance = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                             static_cast<DWORD>(lDistanceToMove));
        limit = std::numeric_limits<std::int64_t>::max();
    }
    std::int64_t position = 0;
    if (DWORD error = MovePointer(file->Fd(), distance, dwMoveMethod, limit, position))
        return Fail(error, INVALID_SET_FILE_POINTER);
    if (lpDistanceToMoveHigh != nullptr)
        *lpDistanceToMoveHigh = static_cast<LONG>(HighPart(position));
    return AmbiguousSuccess(LowPart(position), INVALID_SET_FILE_POINTER);
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return FALSE;
    std::int64_t position = 0;
    if (DWORD error = MovePointer(file->Fd(), liDistanceToMove.QuadPart, dwMoveMethod,
                                  std::numeric_limits<std::int64_t>::max(), position))
        return Fail(error);
    if (lpNewFilePointer != nullptr)
        lpNewFilePointer->QuadPart = position;
    return TRUE;
}

// Without a high part the low part of the size is returned.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    using namespace platform;
    std::int64_t size = SizeOf(hFile);
    if (size < 0)
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh != nullptr)
        *lpFileSizeHigh = HighPart(size);
    return AmbiguousSuccess(LowPart(size), INVALID_FILE_SIZE);
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    using namespace platform;
    if (lpFileSize == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::int64_t size = SizeOf(hFile);
    if (size < 0)
        return FALSE;
    lpFileSize->QuadPart = size;
    return TRUE;
}
