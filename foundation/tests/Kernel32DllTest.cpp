// The process-wide "Kernel32.dll": functions found by name, and the error for a missing one.
#include "foundation/Kernel32Dll.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Kernel32Dll, FindsTheWideFunctionsAndNamesAMissingOne)
{
    const Kernel32Dll& library = Kernel32Dll::Instance();
    EXPECT_EQ(&library, &Kernel32Dll::Instance());
    EXPECT_NE(library.Lookup<decltype(CreateFileW)>("CreateFileW"), nullptr);
    try {
        library.Lookup<void()>("NoSuchFunctionW");
        FAIL() << "no exception";
    } catch (const Kernel32Dll::Err& e) {
        const std::string expected = "GetProcAddress(NoSuchFunctionW) failed. " +
                                     std::string(TException::NarrowMessage(SystemError(ERROR_PROC_NOT_FOUND)));
        EXPECT_EQ(e.what(), expected);
    }
}

} // namespace
