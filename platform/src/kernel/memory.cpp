// Local and global memory blocks. A block's handle is its address; the layer keeps every live block
// in a registry, so a foreign or freed handle is refused with ERROR_INVALID_HANDLE.
#include "kernel/address_registry.h"
#include "kernel/fail.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

struct Block {
    SIZE_T size;
    bool moveable;
    DWORD locks; // of a moveable block
};

using BlockRegistry = AddressRegistry<Block>;

BlockRegistry& Blocks() { return BlockRegistry::Instance(); }

constexpr UINT kZeroInit = LMEM_ZEROINIT;
static_assert(LMEM_ZEROINIT == GMEM_ZEROINIT);

HANDLE Allocate(UINT flags, UINT knownFlags, SIZE_T bytes)
{
    if ((flags & ~knownFlags) != 0)
        return Fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
    void* memory = (flags & kZeroInit) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!memory)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
    auto& registry = Blocks();
    std::lock_guard guard(registry.lock);
    registry.entries[memory] = Block{bytes, (flags & GMEM_MOVEABLE) != 0, 0};
    return memory;
}

// NULL, or the handle itself with ERROR_INVALID_HANDLE when it names no block.
HANDLE Free(HANDLE handle)
{
    if (!handle)
        return nullptr;
    auto& registry = Blocks();
    {
        std::lock_guard guard(registry.lock);
        if (registry.entries.erase(handle) == 0)
            return Fail(ERROR_INVALID_HANDLE, handle);
    }
    std::free(handle);
    return nullptr;
}

// Runs use(block) on the live block of the handle under the registry lock, or fails with
// ERROR_INVALID_HANDLE and returns failureValue.
template <class R, class Use>
R WithBlock(HANDLE handle, R failureValue, Use use)
{
    auto& registry = Blocks();
    std::lock_guard guard(registry.lock);
    auto found = registry.entries.find(handle);
    if (found == registry.entries.end())
        return Fail(ERROR_INVALID_HANDLE, failureValue);
    return use(found->second);
}

} // namespace

} // namespace platform

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return platform::Allocate(uFlags, LMEM_ZEROINIT, uBytes); }

HLOCAL WINAPI LocalFree(HLOCAL hMem) { return platform::Free(hMem); }

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return platform::Allocate(uFlags, GMEM_MOVEABLE | GMEM_ZEROINIT, dwBytes);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return platform::Free(hMem); }

LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
    return platform::WithBlock(hMem, LPVOID(nullptr), [&](platform::Block& block) {
        if (block.moveable)
            ++block.locks;
        return hMem;
    });
}

// Nonzero while the block stays locked; 0 with NO_ERROR when this unlocked it, 0 with
// ERROR_NOT_LOCKED when it was not locked.
BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
    return platform::WithBlock(hMem, FALSE, [](platform::Block& block) {
        if (block.locks == 0)
            return platform::Fail(ERROR_NOT_LOCKED);
        SetLastError(NO_ERROR);
        return --block.locks > 0 ? TRUE : FALSE;
    });
}

SIZE_T WINAPI GlobalSize(HGLOBAL hMem)
{
    return platform::WithBlock(hMem, SIZE_T(0), [](const platform::Block& block) { return block.size; });
}
