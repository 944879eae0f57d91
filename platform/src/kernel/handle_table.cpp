// The process-wide handle table.
#include "kernel/kernel_object.h"

#include "kernel/fail.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

// Maps handle values to shared object references through a vector of slots guarded by one mutex.
// InsertHandle fills a freed slot before growing the vector, ResolveHandle copies the reference
// out, and RemoveHandle empties the slot and lists it for reuse. An empty pointer marks a free
// slot, so the objects entered must not be null.
constexpr std::size_t kMaxHandles = 1u << 20;

struct HandleTable {
    std::mutex lock;
    std::vector<std::shared_ptr<KernelObject>> slots; // slot i is handle value (i + 1) * 4
    // Used as a stack: the slot freed last is given out first, so a closed handle's value can soon
    // name another object.
    std::vector<std::size_t> freeSlots;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // never destroyed: handles may be closed during exit
    return *table;
}

bool SlotOf(HANDLE handle, std::size_t& slot)
{
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    // Slot 0 is handle 4 and the last possible slot is handle 4194304. INVALID_HANDLE_VALUE fails
    // the multiple-of-4 test, and large values fail the limit.
    if (value == 0 || value % 4 != 0 || value / 4 > kMaxHandles)
        return false;
    slot = value / 4 - 1;
    return true;
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    auto& table = Table();
    std::lock_guard guard(table.lock);
    std::size_t slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        if (table.slots.size() >= kMaxHandles)
            return Fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE(nullptr));
        slot = table.slots.size();
        table.slots.emplace_back();
    }
    table.slots[slot] = std::move(object);
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
}

std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle)
{
    // Pseudo-handles have no slot, so they must be answered before the table lookup.
    if (IsPseudoHandle(handle))
        return PseudoHandleObject(handle);
    auto& table = Table();
    std::size_t slot;
    std::lock_guard guard(table.lock);
    if (!SlotOf(handle, slot) || slot >= table.slots.size() || !table.slots[slot])
        return Fail(ERROR_INVALID_HANDLE, std::shared_ptr<KernelObject>());
    // The reference is copied under the lock, so the object outlives a RemoveHandle on another
    // thread.
    return table.slots[slot];
}

bool RemoveHandle(HANDLE handle)
{
    auto& table = Table();
    std::size_t slot;
    // A destructor that used the table under the lock would block on this non-recursive mutex.
    std::shared_ptr<KernelObject> released; // destroyed outside the lock
    {
        std::lock_guard guard(table.lock);
        if (!SlotOf(handle, slot) || slot >= table.slots.size() || !table.slots[slot])
            return Fail(ERROR_INVALID_HANDLE, false);
        // Moving leaves the slot empty, so a second removal fails above and the slot cannot enter
        // freeSlots twice.
        released = std::move(table.slots[slot]);
        table.freeSlots.push_back(slot);
    }
    return true;
}

} // namespace platform
