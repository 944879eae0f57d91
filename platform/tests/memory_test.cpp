/*
 * Checks the local, global and virtual memory calls: sizes, zeroed contents, lock counts and what
 * a wrong or repeated release reports. Local and global calls are mixed on the same blocks, so
 * both families have to recognize each other's handles. Released addresses are passed again on
 * purpose, but just as values, and are not read through.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LocalMemory, BlocksAndTheirHandles)
{
    // LPTR asks for a fixed, zeroed block, so the handle returned is also the address of the data.
    auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, 100));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(GlobalSize(block), 100u);
    EXPECT_EQ(LocalFree(block), nullptr);
    // A free that works returns null and one that fails returns the handle it was given, so the
    // result equals the argument here.
    EXPECT_EQ(LocalFree(block), block); // freed already
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    int onTheStack = 0;
    EXPECT_EQ(GlobalFree(&onTheStack), &onTheStack);
    EXPECT_EQ(GlobalSize(&onTheStack), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(LocalAlloc(GMEM_MOVEABLE, 8), nullptr); // not a local flag
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A block of size 0 still has a handle that is not null and has to be freed like any other.
    HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    LocalFree(empty);
}

TEST(GlobalMemory, LockCountOfAMoveableBlock)
{
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    // Two locks make the count 2. The first unlock leaves 1 and returns true; the second reaches 0
    // and returns false with NO_ERROR; the third finds nothing locked and returns false with
    // ERROR_NOT_LOCKED. The error alone tells the last two apart.
    ASSERT_NE(GlobalLock(block), nullptr);
    ASSERT_NE(GlobalLock(block), nullptr);
    EXPECT_TRUE(GlobalUnlock(block));
    // An unrelated error is set beforehand to prove that the unlock itself resets it to NO_ERROR.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace

namespace {

TEST(VirtualMemory, ZeroedRegionsAlignedAndReleasedOnce)
{
    for (const SIZE_T bytes : {SIZE_T{1}, SIZE_T{70000}, SIZE_T{1} << 20, (SIZE_T{1} << 21) + 1}) {
        auto* region = static_cast<unsigned char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(region, nullptr) << bytes;
        // The bytes joined by OR give 0 only if all three are 0; for a region of one byte they are
        // the same byte.
        EXPECT_EQ(region[0] | region[bytes / 2] | region[bytes - 1], 0) << bytes;
        region[0] = region[bytes - 1] = 1;
        // Regions of 1 MiB or more are expected on a 2 MiB boundary, smaller ones on 64 KiB: 70000
        // bytes need the smaller alignment, 1 << 20 the larger.
        const std::uintptr_t alignment = bytes >= (SIZE_T{1} << 20) ? std::uintptr_t{1} << 21 : std::uintptr_t{1} << 16;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % alignment, 0u) << bytes;
        // The two refused releases must leave the region in place, or the proper release after
        // them would fail.
        EXPECT_FALSE(VirtualFree(region, bytes, MEM_RELEASE)); // a release names no size
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(VirtualFree(region + 4096, 0, MEM_RELEASE)); // not a region's base
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
        EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(region, 0, MEM_RELEASE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    }
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_READWRITE), nullptr); // reserving alone is not provided
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
