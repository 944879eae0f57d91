#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The change notification is looked up at run time, as on systems that may lack it.
TEST(Advapi32Exports, RegistryChangeNotificationByName)
{
    const HMODULE advapi32 = LoadLibraryA("Advapi32.dll");
    ASSERT_NE(advapi32, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(advapi32, "RegNotifyChangeKeyValue")),
              reinterpret_cast<void*>(&RegNotifyChangeKeyValue));
    EXPECT_TRUE(FreeLibrary(advapi32));
}

} // namespace
