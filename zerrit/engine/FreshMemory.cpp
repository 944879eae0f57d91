#include "zerrit/engine/FreshMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace zerrit {
namespace {

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

void* Map(size_t bytes)
{
    void* const at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    return at;
}

} // namespace

FreshMemory::FreshMemory(size_t bytes)
{
    if (bytes < kLargePage / 2) {
        m_size = RoundUp(bytes == 0 ? 1 : bytes, 4096);
        m_data = Map(m_size);
        return;
    }
    // One large page more than needed, the unaligned head and the tail given back.
    m_size = RoundUp(bytes, kLargePage);
    char* const mapped = static_cast<char*>(Map(m_size + kLargePage));
    char* const start = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(mapped), kLargePage));
    if (start != mapped)
        munmap(mapped, static_cast<size_t>(start - mapped));
    if (const size_t tail = static_cast<size_t>(mapped + kLargePage - start); tail != 0)
        munmap(start + m_size, tail);
    madvise(start, m_size, MADV_HUGEPAGE); // a hint: without large pages the memory is the same
    m_data = start;
}

FreshMemory::FreshMemory(FreshMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

FreshMemory& FreshMemory::operator=(FreshMemory&& other) noexcept
{
    if (this != &other) {
        FreshMemory old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FreshMemory::~FreshMemory()
{
    if (m_data != nullptr)
        munmap(m_data, m_size);
}

} // namespace zerrit
