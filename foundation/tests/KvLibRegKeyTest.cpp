// KvLib::RegKey on the registry store: paths, binary values, listings and their failures.
#include "foundation/KvLibRegKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Drives KvLib::RegKey against a registry store in a fresh temporary directory, so no test sees
// keys left by another. The fixture names the store in SUITE_REGISTRY_FILE before the test body
// runs, then unsets the variable and deletes the directory. The tests build a key from a path,
// open or create it, and hand its Handle() to the static functions that write, read and list
// values. Failures come back as a RegException.
class RegKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/regkey_test.XXXXXX";
        // mkdtemp writes the final name over the X characters, so pattern must be a writable
        // array. If it fails, the fatal assertion ends SetUp and the test body does not run.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ::setenv("SUITE_REGISTRY_FILE", (m_dir + "/registry.sqlite").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("SUITE_REGISTRY_FILE");
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
};

// The explicit size keeps zero bytes, which would end a text built from the pointer alone.
std::string ValueBytes(const datavect<BYTE>& data) { return std::string(reinterpret_cast<const char*>(data.begin()), data.size()); }

TEST_F(RegKeyTest, PathsSplitAtTheFirstBackslash)
{
    // The root name matches in any case, and only the first backslash splits: the later ones stay
    // in the subkey.
    KvLib::RegKey lower("hkey_current_user\\SOFTWARE\\Halvane\\HostKeys");
    EXPECT_EQ(lower.Root(), HKEY_CURRENT_USER);
    EXPECT_EQ(lower.Subkey(), "SOFTWARE\\Halvane\\HostKeys");
    KvLib::RegKey bare("HKEY_LOCAL_MACHINE");
    EXPECT_EQ(bare.Subkey(), "");
    bare.Open(KEY_READ); // the root itself
    EXPECT_TRUE(bare.Succeeded());
    // Constructing from an unknown root name does not raise. The root stays null and the error
    // comes with Open.
    KvLib::RegKey unknown("HKEY_NOWHERE\\x");
    EXPECT_EQ(unknown.Root(), nullptr);
    EXPECT_THROW(unknown.Open(KEY_READ), KvLib::RegException);
}

TEST_F(RegKeyTest, BinaryValuesRoundTripAndListInOrder)
{
    KvLib::RegKey key("HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\Keypairs");
    key.Create(0x13, nullptr);
    EXPECT_EQ(key.Disposition(), static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const BYTE data[] = {0, 1, 2, 0};
    KvLib::RegKey::SetBinaryValue(key.Handle(), "second", data, 4, REG_BINARY);
    KvLib::RegKey::SetBinaryValue(key.Handle(), "first", data, 2, REG_BINARY);
    datavect<BYTE> read;
    // The value was stored as "second", so this lookup also shows that names are found regardless
    // of case.
    KvLib::RegKey::QueryBinaryValue(key.Handle(), "SECOND", read, REG_BINARY);
    EXPECT_EQ(ValueBytes(read), std::string("\0\1\2\0", 4));

    KvLib::RegKey child("HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\Keypairs\\child");
    child.Create(KEY_READ, nullptr);
    std::vector<KvLib::RegKey::Entry> entries;
    // With 3 the listing holds the subkey first and then both values in the order they were
    // written, "second" before "first", not sorted by name.
    KvLib::RegKey::Enumerate(key.Handle(), entries, 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "child");
    EXPECT_EQ(entries[0].kind, 1u);
    EXPECT_EQ(entries[1].name, "second");
    EXPECT_EQ(entries[2].valueType, static_cast<DWORD>(REG_BINARY));
    // entries still holds the three items from the call above, so finding it empty shows that
    // Enumerate replaces the list instead of adding to it.
    KvLib::RegKey::Enumerate(child.Handle(), entries, 1);
    EXPECT_TRUE(entries.empty());
}

TEST_F(RegKeyTest, FailuresRaiseWithTheFunctionAndCode)
{
    KvLib::RegKey key("HKEY_CURRENT_USER\\");
    key.Create(KEY_ALL_ACCESS, nullptr);
    const char text[] = "t\0\0\0";
    KvLib::RegKey::SetBinaryValue(key.Handle(), "text", reinterpret_cast<const BYTE*>(text), 4, REG_SZ);
    datavect<BYTE> read;
    try {
        // The value exists but was written as REG_SZ. Asking for REG_BINARY therefore fails on the
        // type, with 1804 (ERROR_INVALID_DATATYPE), not as a missing value.
        KvLib::RegKey::QueryBinaryValue(key.Handle(), "text", read, REG_BINARY);
        FAIL() << "no error";
    } catch (const KvLib::RegException& error) {
        EXPECT_EQ(error.ErrorCode(), 1804u);
        EXPECT_EQ(error.FunctionName(), widestring(u"RegQueryValueExA()"));
    }
    // A value with this name can be written, even with null data of size 0, but the name is too
    // long for the listing, which raises instead of cutting it short.
    const std::string longName(300, 'v');
    KvLib::RegKey::SetBinaryValue(key.Handle(), longName, nullptr, 0, REG_BINARY);
    std::vector<KvLib::RegKey::Entry> entries;
    try {
        KvLib::RegKey::Enumerate(key.Handle(), entries, 2);
        FAIL() << "no error";
    } catch (const KvLib::RegException& error) {
        EXPECT_EQ(error.ErrorCode(), static_cast<DWORD>(ERROR_MORE_DATA));
        EXPECT_EQ(error.FunctionName(), widestring(u"RegEnumValueA()"));
    }
    KvLib::RegKey missing("HKEY_CURRENT_USER\\Absent");
    EXPECT_THROW(missing.Open(KEY_READ), KvLib::RegException);
    missing.Open(KEY_READ); // a recorded failure makes later opens do nothing
    EXPECT_EQ(missing.ErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A reopen that fails leaves the object with the handle it held, which its destructor then closes.
TEST_F(RegKeyTest, AFailedReopenKeepsTheHandleHeld)
{
    KvLib::RegKey key("HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\Reopened");
    key.Create(KEY_ALL_ACCESS, nullptr);
    key.Open(KEY_READ);
    const HKEY held = key.Handle();
    ASSERT_NE(held, nullptr);
    // The key is deleted behind the object's back while its handle is still held, so the next Open
    // has nothing to find.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Halvane\\Reopened"), ERROR_SUCCESS);
    EXPECT_THROW(key.Open(KEY_READ), KvLib::RegException);
    EXPECT_EQ(key.Handle(), held);
}

// A value rewritten between the size query and the read is returned as the read reports it: never
// refused for having grown, never with stale bytes left from the first size.
TEST_F(RegKeyTest, ValueChangingBetweenSizeAndReadIsReadWhole)
{
    KvLib::RegKey key("HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\Proxy");
    key.Create(KEY_ALL_ACCESS, nullptr);
    // The two contents differ in length and in letter, so a mixed result, such as 8 's' followed
    // by 192 old bytes, equals neither and fails the check.
    const std::string small(8, 's'), large(200, 'L');
    // The value must exist before the reading loop starts, since the thread may not have written
    // yet at the first query.
    KvLib::RegKey::SetBinaryValue(key.Handle(), "v", reinterpret_cast<const BYTE*>(large.data()), 200, REG_BINARY);
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        for (bool big = false; !stop; big = !big) {
            const std::string& value = big ? large : small;
            KvLib::RegKey::SetBinaryValue(key.Handle(), "v", reinterpret_cast<const BYTE*>(value.data()),
                                          static_cast<DWORD>(value.size()), REG_BINARY);
        }
    });
    for (int i = 0; i < 200; ++i) {
        datavect<BYTE> read;
        KvLib::RegKey::QueryBinaryValue(key.Handle(), "v", read, REG_BINARY);
        const std::string bytes = ValueBytes(read);
        ASSERT_TRUE(bytes == small || bytes == large) << bytes.size() << " bytes";
    }
    // The thread loops until it sees stop, so the flag has to be set before join or the join would
    // not return.
    stop = true;
    flipper.join();
}

} // namespace
