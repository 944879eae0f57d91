/*
 * Owns one VirtualAlloc region through a raw pointer, where null means none; moving hands the
 * pointer on, so a region is released once.
 */
#include "zerrit/engine/FreshMemory.h"

#include <windows.h>

#include <new>
#include <utility>

namespace zerrit {

// VirtualAlloc fails for size 0, so an empty request asks for 1 byte.
FreshMemory::FreshMemory(size_t bytes)
    : m_data(VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
{
    if (m_data == nullptr)
        throw std::bad_alloc();
}

FreshMemory::FreshMemory(FreshMemory&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}

FreshMemory& FreshMemory::operator=(FreshMemory&& other) noexcept
{
    if (this != &other) {
        // Releases the old region when this block ends.
        FreshMemory old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

FreshMemory::~FreshMemory()
{
    if (m_data != nullptr)
        VirtualFree(m_data, 0, MEM_RELEASE);
}

} // namespace zerrit
