// The out-of-memory handler raises "bad allocation" once installed.
#include "foundation/OutOfMemoryHandler.h"

#include <new.h>

#include <gtest/gtest.h>

namespace {

TEST(OutOfMemoryHandler, InstalledHandlerRaisesBadAllocation)
{
    const _PNH before = _set_new_handler(nullptr);
    InstallOutOfMemoryHandler();
    // what operator new calls when an allocation fails
    const std::new_handler standardHandler = std::get_new_handler();
    ASSERT_NE(standardHandler, nullptr);
    try {
        standardHandler();
        FAIL() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    const _PNH installed = _set_new_handler(before);
    ASSERT_NE(installed, nullptr);
    EXPECT_THROW(installed(0), OutOfMemory);
}

} // namespace
