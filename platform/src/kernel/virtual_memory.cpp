// VirtualAlloc and VirtualFree over anonymous mappings. Each live region is registered with its mapped
// length, so a foreign address or a second release is refused.
#include "kernel/address_registry.h"
#include "kernel/fail.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

namespace platform {
namespace {

constexpr SIZE_T kGranularity = SIZE_T{1} << 16;
constexpr SIZE_T kLargePage = SIZE_T{1} << 21;
constexpr SIZE_T kLargeFrom = kLargePage / 2;

using RegionRegistry = AddressRegistry<SIZE_T>; // a region's mapped length

SIZE_T RoundUp(SIZE_T bytes, SIZE_T unit) { return (bytes + unit - 1) / unit * unit; }

// A mapping of `length` bytes starting at a multiple of `alignment`: one alignment more is mapped and the
// unaligned head and the tail are given back.
void* MapAligned(SIZE_T length, SIZE_T alignment)
{
    void* const mapped = mmap(nullptr, length + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    char* const base = static_cast<char*>(mapped);
    char* const start = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(base), alignment));
    if (start != base)
        munmap(base, static_cast<SIZE_T>(start - base));
    if (const SIZE_T tail = static_cast<SIZE_T>(base + alignment - start); tail != 0)
        munmap(start + length, tail);
    return start;
}

} // namespace
} // namespace platform

LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
    using namespace platform;
    if (lpAddress != nullptr || dwSize == 0 || flAllocationType != (MEM_COMMIT | MEM_RESERVE) ||
        flProtect != PAGE_READWRITE || dwSize > (SIZE_MAX >> 2))
        return Fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
    const bool large = dwSize >= kLargeFrom;
    const SIZE_T length = RoundUp(dwSize, large ? kLargePage : SIZE_T{4096});
    void* const region = MapAligned(length, large ? kLargePage : kGranularity);
    if (region == nullptr)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, LPVOID(nullptr));
    if (large)
        madvise(region, length, MADV_HUGEPAGE); // a hint: the memory is the same without large pages
    RegionRegistry& registry = RegionRegistry::Instance();
    std::lock_guard guard(registry.lock);
    registry.entries[region] = length;
    return region;
}

BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
    using namespace platform;
    if (dwFreeType != MEM_RELEASE || dwSize != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    SIZE_T length;
    {
        RegionRegistry& registry = RegionRegistry::Instance();
        std::lock_guard guard(registry.lock);
        const auto found = registry.entries.find(lpAddress);
        if (found == registry.entries.end())
            return Fail(ERROR_INVALID_ADDRESS);
        length = found->second;
        registry.entries.erase(found);
    }
    munmap(lpAddress, length);
    return TRUE;
}
