// Zeroed memory taken straight from the system (VirtualAlloc) in one region that never moves: nothing is
// cleared or copied up front. From half of kLargePage bytes on, the region is whole large pages, aligned
// to them, so first touches fault a large page at a time.
#pragma once

#include <cstddef>

namespace zerrit {

class FreshMemory {
public:
    static constexpr size_t kLargePage = size_t{1} << 21;

    FreshMemory() = default;
    // Throws std::bad_alloc when the system has no room.
    explicit FreshMemory(size_t bytes);
    FreshMemory(FreshMemory&& other) noexcept;
    FreshMemory& operator=(FreshMemory&& other) noexcept;
    ~FreshMemory();

    template <class T>
    T* As() const
    {
        return static_cast<T*>(m_data);
    }

private:
    void* m_data = nullptr;
};

} // namespace zerrit
