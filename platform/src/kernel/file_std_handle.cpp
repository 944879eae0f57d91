// GetStdHandle and SetStdHandle: file handles on the standard descriptors, made on first use.
// Each handle owns a duplicate of its descriptor, so closing it leaves descriptors 0 to 2 in place.
// A descriptor on a terminal gives a console handle instead.
#include "console/std_console.h"
#include "kernel/fail.h"
#include "kernel/file_object.h"

#include <fcntl.h>
#include <mutex>

namespace platform {
namespace {

struct StdSlot {
    DWORD id;
    int fd;
};

constexpr StdSlot kStdSlots[] = {
    {STD_INPUT_HANDLE, 0},
    {STD_OUTPUT_HANDLE, 1},
    {STD_ERROR_HANDLE, 2},
};
constexpr std::size_t kStdCount = sizeof(kStdSlots) / sizeof(kStdSlots[0]);

struct StdHandles {
    std::mutex lock;
    HANDLE handles[kStdCount] = {};
    bool made[kStdCount] = {};
};

StdHandles& Table()
{
    static StdHandles* table = new StdHandles; // never destroyed: used during exit
    return *table;
}

int SlotOf(DWORD id)
{
    for (std::size_t i = 0; i < kStdCount; ++i)
        if (kStdSlots[i].id == id)
            return static_cast<int>(i);
    return -1;
}

DWORD AccessOf(int openFlags)
{
    switch (openFlags & O_ACCMODE) {
    case O_RDONLY:
        return FILE_GENERIC_READ;
    case O_WRONLY:
        return FILE_GENERIC_WRITE;
    default:
        return FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    }
}

// A handle on a duplicate of `fd`, or null when the descriptor is not open.
HANDLE MakeStdHandle(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return nullptr;
    Descriptor copy(fcntl(fd, F_DUPFD_CLOEXEC, 3));
    if (!copy.Valid())
        return nullptr;
    return InsertHandle(std::make_shared<FileObject>(std::move(copy), AccessOf(flags)));
}

} // namespace
} // namespace platform

HANDLE WINAPI GetStdHandle(DWORD nStdHandle)
{
    using namespace platform;
    int slot = SlotOf(nStdHandle);
    if (slot < 0)
        return Fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
    auto& table = Table();
    std::lock_guard guard(table.lock);
    if (!table.made[slot]) {
        const int fd = kStdSlots[slot].fd;
        HANDLE console = console::MakeConsoleStdHandle(fd);
        table.handles[slot] = console ? console : MakeStdHandle(fd);
        table.made[slot] = true;
    }
    return table.handles[slot];
}

BOOL WINAPI SetStdHandle(DWORD nStdHandle, HANDLE hHandle)
{
    using namespace platform;
    int slot = SlotOf(nStdHandle);
    if (slot < 0)
        return Fail(ERROR_INVALID_HANDLE);
    auto& table = Table();
    std::lock_guard guard(table.lock);
    table.handles[slot] = hHandle;
    table.made[slot] = true;
    return TRUE;
}
