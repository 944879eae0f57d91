// The registry over its per-user store: value round trips, sizes, names, enumeration, deletion, two
// processes writing at once, and change notification across processes.
#include <windows.h>

#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A store of its own in a temporary directory, and a test key below HKEY_CURRENT_USER.
class RegistryTest : public ::testing::Test {
protected:
    // The variable must be set before the first registry call, so that the keys land in this
    // test's own store.
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char pattern[] = "/tmp/registry_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ::setenv("SUITE_REGISTRY_FILE", (m_dir + "/registry.sqlite").c_str(), 1);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &m_key, nullptr),
                  ERROR_SUCCESS);
    }
    // The key is closed while its store still exists; the directory goes last.
    void TearDown() override
    {
        RegCloseKey(m_key);
        ::unsetenv("SUITE_REGISTRY_FILE");
        std::filesystem::remove_all(m_dir);
    }

    // Collects names by index until the enumeration ends. Any status other than
    // ERROR_NO_MORE_ITEMS is a test failure, which includes a name too long for the 64 units of
    // the buffer.
    std::vector<std::u16string> ValueNames(HKEY key)
    {
        std::vector<std::u16string> names;
        for (DWORD index = 0;; ++index) {
            WCHAR name[64];
            // Holds the capacity on the way in and the name's length on the way out, so it has to
            // be set again for every index.
            DWORD length = 64;
            const LSTATUS status = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status != ERROR_SUCCESS) {
                EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
                return names;
            }
            names.emplace_back(name, length);
        }
    }

    std::string m_dir;
    HKEY m_key = nullptr;
};

struct TypedValue {
    DWORD type;
    std::string bytes;
};

// The lengths are given because the texts contain zero bytes, at which a std::string built from a
// bare literal would stop. The number 0x12345678 appears in both byte orders: 78 56 34 12 for
// REG_DWORD and 12 34 56 78 for the big-endian type.
const TypedValue kEveryType[] = {
    {REG_NONE, ""},
    {REG_SZ, std::string("a\0b\0\0\0", 6)},                    // UTF-16LE "ab" with terminator
    {REG_EXPAND_SZ, std::string("%\0X\0%\0\0\0", 8)},
    {REG_BINARY, std::string("\0\x01\xff\0", 4)},             // zero bytes inside and at the end
    {REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
    {REG_DWORD_BIG_ENDIAN, std::string("\x12\x34\x56\x78", 4)},
    {REG_MULTI_SZ, std::string("a\0\0\0b\0\0\0\0\0", 10)},
    {REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
    {REG_BINARY, std::string(70000, '\x5a')},                  // larger than one database page
};

TEST_F(RegistryTest, EveryTypeRoundTripsWithItsSize)
{
    for (const auto& value : kEveryType) {
        SCOPED_TRACE(value.type);
        const auto* data = reinterpret_cast<const BYTE*>(value.bytes.data());
        // All cases write the same name, so each must also replace the type and size the previous
        // one left.
        ASSERT_EQ(RegSetValueExW(m_key, u"v", 0, value.type, data, static_cast<DWORD>(value.bytes.size())),
                  ERROR_SUCCESS);
        // 99 is none of the types in the table, so the query has to write the type. With a null
        // buffer it returns just type and size.
        DWORD type = 99, size = 0;
        ASSERT_EQ(RegQueryValueExW(m_key, u"v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, value.type);
        ASSERT_EQ(size, value.bytes.size());
        // Four extra bytes of 0x7f follow the data, while size still tells the call the exact
        // length. This shows that an exact fit is enough and that nothing is written beyond it.
        std::string read(size + 4, '\x7f');
        ASSERT_EQ(RegQueryValueExW(m_key, u"v", nullptr, &type, reinterpret_cast<BYTE*>(read.data()), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(read.substr(0, size), value.bytes);
        EXPECT_EQ(read.substr(size), "\x7f\x7f\x7f\x7f"); // nothing written past the data
    }
}

TEST_F(RegistryTest, SmallBufferGivesMoreDataAndTheSizeNeeded)
{
    const BYTE data[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(RegSetValueExA(m_key, "bin", 0, REG_BINARY, data, 5), ERROR_SUCCESS);
    BYTE buffer[4] = {9, 9, 9, 9};
    // Four bytes are offered for a value of five. The call must fail, yet still report the type
    // and the full size, so that a caller can allocate and retry.
    DWORD type = 0, size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(m_key, "bin", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(buffer[0], 9); // untouched
    // A buffer without a size pointer is an error, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(m_key, "bin", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, AnsiTextsAreStoredAsUtf16)
{
    const char text[] = "gr\xc3\xbc\xc3\x9f"; // UTF-8, the ANSI code page
    ASSERT_EQ(RegSetValueExA(m_key, "s", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    WCHAR wide[16] = {};
    // Sizes are in bytes for the wide calls too: 32 here, not 16.
    DWORD size = sizeof wide;
    ASSERT_EQ(RegQueryValueExW(m_key, u"s", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
    // Four characters and a terminator are 5 units, so 10 bytes.
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::u16string(wide), u"grüß");
    char narrow[16] = {};
    size = sizeof narrow;
    ASSERT_EQ(RegQueryValueExA(m_key, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
    // Back in UTF-8 the two non-ASCII letters take two bytes each: 2 + 4 + 1 for the terminator is
    // 7, the size written.
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(narrow, text);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    const DWORD one = 1;
    // The name has a letter outside ASCII, so the lookup below works only if case folding covers
    // more than A to Z.
    ASSERT_EQ(RegSetValueExW(m_key, u"MixedÄ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    DWORD read = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(m_key, u"mixedä", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, 1u);
    // Enumeration gives the spelling used at creation, not the one used in the query.
    EXPECT_EQ(ValueNames(m_key), std::vector<std::u16string>{u"MixedÄ"});

    HKEY same = nullptr;
    DWORD disposition = 0;
    // Creating a key whose path differs only in case must open the existing one. The disposition
    // says so, and the value seen through the new handle confirms it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\test", 0, nullptr, 0, KEY_READ, nullptr, &same,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(ValueNames(same), std::vector<std::u16string>{u"MixedÄ"});
    RegCloseKey(same);
}

TEST_F(RegistryTest, EnumerationKeepsCreationOrder)
{
    // Neither this order nor its reverse is alphabetical, so a sorted enumeration would fail. Each
    // name is used for a subkey and for a value, which are kept apart.
    const char16_t* names[] = {u"zeta", u"alpha", u"Mid", u"beta"};
    for (const char16_t* name : names) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyExW(m_key, name, 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
        RegCloseKey(sub);
        ASSERT_EQ(RegSetValueExW(m_key, name, 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    }
    // Rewriting a value keeps its place; deleting one closes the gap.
    ASSERT_EQ(RegSetValueExW(m_key, u"ZETA", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    // Removes only the value; the subkey of the same name still appears in the list checked at the
    // end.
    ASSERT_EQ(RegDeleteValueW(m_key, u"alpha"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(m_key), (std::vector<std::u16string>{u"zeta", u"Mid", u"beta"}));

    std::vector<std::string> keys;
    // Room for the longest name, "alpha", with its terminator.
    char name[8];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        keys.emplace_back(name, length);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "Mid", "beta"}));
}

TEST_F(RegistryTest, MissingKeysValuesAndShortNameBuffers)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test\\Absent", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open must not leave anything in the handle that looks usable.
    EXPECT_EQ(key, nullptr);
    // The registry calls return their status, and here the last error is expected to carry it too.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(m_key, "absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(m_key, "absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(m_key, "absent"), ERROR_FILE_NOT_FOUND);

    char name[262];
    DWORD length = sizeof name - 1;
    // The test key has no subkeys yet, so index 0 is already past the end.
    EXPECT_EQ(RegEnumKeyExA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // Longer than the 262 characters of name, so enumerating it must report that it does not fit
    // and not return a shortened name.
    const std::string longName(300, 'n');
    ASSERT_EQ(RegSetValueExA(m_key, longName.c_str(), 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumValueA(m_key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // A path below a key must not begin with a separator; this is a different error from a key
    // that does not exist.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Lead", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    // A number that no open call returned must be refused as a handle.
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234), "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, HandlesHoldOnlyTheirAccess)
{
    HKEY query = nullptr;
    // Opened with the right to read values alone. Writing a value and listing subkeys each need
    // another right, so both are denied although m_key has full access to the same key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_QUERY_VALUE, &query), ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(query, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    char name[8];
    DWORD length = sizeof name;
    // The key has no subkeys, so this also shows that access is checked before the index.
    EXPECT_EQ(RegEnumKeyExA(query, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(query), ERROR_SUCCESS);
    // The first close ends the handle, and a second one must notice that.
    EXPECT_EQ(RegCloseKey(query), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DeletingKeys)
{
    HKEY child = nullptr, grandchild = nullptr;
    // One call creates both levels; child comes into being on the way to grand.
    ASSERT_EQ(RegCreateKeyExA(m_key, "child\\grand", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &grandchild, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(m_key, "child", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(m_key, "child"), ERROR_ACCESS_DENIED); // it has a subkey
    // The key to delete may be given as a path of several parts, and its case does not matter.
    EXPECT_EQ(RegDeleteKeyA(m_key, "CHILD\\grand"), ERROR_SUCCESS);
    // The handle outlives its key: it can still be closed, but writing through it reports the
    // deletion and does not bring the key back.
    EXPECT_EQ(RegSetValueExA(grandchild, "v", 0, REG_NONE, nullptr, 0), ERROR_KEY_DELETED);
    // With its subkey gone the key can be deleted, even while the handle child is open.
    EXPECT_EQ(RegDeleteKeyA(m_key, "child"), ERROR_SUCCESS);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(m_key, "child", 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
    RegCloseKey(child);
    RegCloseKey(grandchild);
}

// Runs body in a child process, which ends with 0 when body returns true.
pid_t InChild(const std::function<bool()>& body)
{
    // The child leaves through _exit, so it neither returns into the test nor runs the exit
    // handlers and flushes the buffers it copied from the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    return pid;
}

// Waits for the child to end. One killed by a signal counts as failed: WIFEXITED is false then,
// and the exit status would have no meaning.
bool ChildSucceeded(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kPerProcess = 150;
    // Returns the body for one child. The tag is captured by value because the parameter is gone
    // by the time the inner function runs.
    auto writer = [](char tag) {
        return [tag] {
            HKEY key = nullptr;
            // Each child opens its own handle after the fork, and both may try to create the key
            // at the same moment.
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test\\Shared", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr) != ERROR_SUCCESS)
                return false;
            for (int i = 0; i < kPerProcess; ++i) {
                // Gives a0 to a149 in one process and b0 to b149 in the other. The names never
                // overlap, so a missing one can only be a lost write.
                const std::string name = tag + std::to_string(i);
                if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) !=
                    ERROR_SUCCESS)
                    return false;
            }
            return RegCloseKey(key) == ERROR_SUCCESS;
        };
    };
    // Both children are started before either is waited for, so that their writes can overlap.
    const pid_t first = InChild(writer('a'));
    const pid_t second = InChild(writer('b'));
    ASSERT_TRUE(ChildSucceeded(first));
    ASSERT_TRUE(ChildSucceeded(second));

    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExA(m_key, "Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    // Two processes with 150 values each make 300.
    EXPECT_EQ(ValueNames(shared).size(), 2u * kPerProcess);
    // The first and the last value of each process, read by name and not just counted.
    for (const char* name : {"a0", "b0", "a149", "b149"}) {
        DWORD value = 0, size = 4;
        EXPECT_EQ(RegQueryValueExA(shared, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                  ERROR_SUCCESS);
    }
    RegCloseKey(shared);
}

// The other process of NotificationSeesAnotherProcessChange; it runs only when that test starts it.
TEST(RegistryChild, DISABLED_SetsValueOfWatchedKey)
{
    // Uses no fixture on purpose: RegistryTest would set up a new store, whereas here the path
    // comes from the environment inherited from the test that watches.
    HKEY key = nullptr;
    const BYTE byte = 7;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "k", 0, REG_BINARY, &byte, 1), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, NotificationSeesAnotherProcessChange)
{
    HKEY watched = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_NOTIFY, &watched), ERROR_SUCCESS);
    OwnedHandle event(NewEvent(true, false));
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE), ERROR_SUCCESS);
    // Nothing has changed yet, so registering alone must not signal the event.
    EXPECT_EQ(WaitForSingleObject(event, 200), kWaitTimeout);
    // A fresh process, not a fork: a forked child can inherit a lock that the notification's poll
    // held at the fork, and hang.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The switch for disabled tests is needed because of the name's prefix, and the filter keeps
    // the new process to that one test. The quotes hold the program path together in the shell.
    const std::string writer = "'" + self + "' --gtest_also_run_disabled_tests "
                               "--gtest_filter=RegistryChild.DISABLED_SetsValueOfWatchedKey >/dev/null";
    // Zero means the other process passed its own assertions, so the value has been written before
    // the wait below begins.
    ASSERT_EQ(std::system(writer.c_str()), 0);
    EXPECT_EQ(WaitForSingleObject(event, kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    RegCloseKey(watched);
}

TEST_F(RegistryTest, NotificationScopeAndClosing)
{
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyExA(m_key, "sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    // Two watches on one key: own covers the key itself, tree also covers the keys below it.
    OwnedHandle own(NewEvent(true, false)), tree(NewEvent(true, false));
    ASSERT_EQ(RegNotifyChangeKeyValue(m_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, own, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(RegNotifyChangeKeyValue(m_key, TRUE, REG_NOTIFY_CHANGE_LAST_SET, tree, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(sub, "deep", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(tree, kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    // Checked after tree has fired, so the change was already noticed when own is found
    // unsignalled. Its watch stays pending and is used again below.
    EXPECT_EQ(WaitForSingleObject(own, 200), kWaitTimeout); // a change below is not the key's own
    RegCloseKey(sub);

    // The synchronous form returns when another thread changes the key (again and again, so one
    // change comes after the wait has begun however late that is).
    std::atomic<bool> returned{false};
    // Sleeps before each write, which gives the call below time to begin waiting, and repeats
    // until that call has returned.
    std::thread changer([this, &returned] {
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            RegSetValueExA(m_key, "now", 0, REG_NONE, nullptr, 0);
        }
    });
    // With no event and the asynchronous flag off, the call blocks until the key changes.
    EXPECT_EQ(RegNotifyChangeKeyValue(m_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, nullptr, FALSE), ERROR_SUCCESS);
    // Must come before join, as the thread loops until it sees this flag.
    returned = true;
    changer.join();
    // The value "now" belongs to the key itself, so the watch that ignored the change in sub fires
    // at last.
    EXPECT_EQ(WaitForSingleObject(own, kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));

    // Closing the watched handle ends a pending wait.
    HKEY watched = nullptr;
    // A null name opens a second handle to the same key, so closing it leaves m_key usable for
    // TearDown.
    ASSERT_EQ(RegOpenKeyExA(m_key, nullptr, 0, KEY_NOTIFY, &watched), ERROR_SUCCESS);
    OwnedHandle closed(NewEvent(true, false));
    // Watches for changes of subkey names, and none follow, so only closing the handle can signal
    // the event.
    ASSERT_EQ(RegNotifyChangeKeyValue(watched, FALSE, REG_NOTIFY_CHANGE_NAME, closed, TRUE), ERROR_SUCCESS);
    RegCloseKey(watched);
    EXPECT_EQ(WaitForSingleObject(closed, kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

} // namespace
