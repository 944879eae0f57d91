/*
 * Checks the system message texts that FormatMessageA and FormatMessageW give for error codes.
 * Most tests go through SystemText, which lets the function allocate the text, copies it, frees
 * the block and turns a failure into an empty string while leaving the last error for the test to
 * read. Exact wording is compared for a table of codes, while a longer list is checked just for
 * its shape. The remaining tests cover unknown codes, a buffer supplied by the caller, and the
 * effect of flags and languages.
 */
#include <windows.h>
#include <sspi.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Ignoring inserts matters because no arguments are ever passed: a text such as the one with %1
// then comes back with the marker in it instead of failing.
constexpr DWORD kSystemFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
// Sublanguage 2 shifted left by ten bits over a neutral primary language gives 0x0800, one of the
// values tried again in the language test.
constexpr DWORD kSystemDefaultLanguage = MAKELANGID(LANG_NEUTRAL, 0x02);

// The message as FormatMessageA gives it with the flags the programs use, or "" with its error.
std::string SystemText(DWORD code, DWORD flags = kSystemFlags, DWORD language = kSystemDefaultLanguage)
{
    // With the allocate flag the function expects the address of a pointer where the buffer would
    // go, hence the cast; it stores the new block there. Flags without
    // FORMAT_MESSAGE_ALLOCATE_BUFFER must not be passed to this helper.
    char* text = nullptr;
    DWORD length = FormatMessageA(flags, nullptr, code, language, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    // Nothing is freed here, as a failed call hands over no block, and no other system call comes
    // in between that could change the last error.
    if (length == 0)
        return "";
    // The copy has to be made before the block is freed; the length leaves out the terminator.
    std::string result(text, length);
    EXPECT_EQ(LocalFree(text), nullptr);
    return result;
}

// One code with the exact text expected for it, line end included.
struct Known {
    DWORD code;
    const char* text;
};

// The SEC_E codes are cast because they are negative HRESULT values, which braces would refuse to
// narrow into a DWORD. Some of the security texts end without a full stop, and the comparison is
// exact, so they must stay that way.
const Known kKnown[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application.\r\n"}, // inserts passed through
    {NERR_PasswordTooShort, "The password does not meet the password policy requirements. Check the minimum "
                            "password length, password complexity and password history requirements.\r\n"},
    {WSAEWOULDBLOCK, "A non-blocking socket operation could not be completed immediately.\r\n"},
    {WSAECONNRESET, "An existing connection was forcibly closed by the remote host.\r\n"},
    {WSAECONNREFUSED, "No connection could be made because the target machine actively refused it.\r\n"},
    {WSAHOST_NOT_FOUND, "No such host is known.\r\n"},
    {SEC_I_CONTINUE_NEEDED,
     "The function completed successfully, but must be called again to complete the context\r\n"},
    {static_cast<DWORD>(SEC_E_NO_CREDENTIALS), "No credentials are available in the security package\r\n"},
    {static_cast<DWORD>(SEC_E_TARGET_UNKNOWN), "The specified target is unknown or unreachable\r\n"},
    {static_cast<DWORD>(SEC_E_INCOMPLETE_MESSAGE),
     "The supplied message is incomplete.  The signature was not verified.\r\n"},
};

TEST(FormatMessage, SystemTextsOfKnownCodes)
{
    for (const Known& known : kKnown)
        EXPECT_EQ(SystemText(known.code), known.text) << known.code;
}

TEST(FormatMessage, EveryDeclaredCodeHasALineEndedText)
{
    // Win32 and Winsock codes are listed in decimal, the security statuses in hexadecimal. A code
    // left out, such as 20, can be one that must have no text; the next test relies on that.
    const DWORD codes[] = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 29, 30, 31, 32, 33,
        38, 39, 50, 53, 65, 67, 80, 82, 84, 86, 87, 109, 110, 111, 112, 120, 121, 122, 123, 124, 126, 127, 128,
        131, 132, 145, 158, 161, 170, 183, 193, 203, 206, 230, 231, 232, 233, 234, 258, 259, 267, 288, 298, 299,
        317, 487, 534, 535, 995, 996, 997, 998, 1004, 1005, 1006, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
        1018, 1021, 1022, 1060, 1067, 1113, 1114, 1154, 1168, 1175, 1176, 1223, 1225, 1236, 1300, 1305, 1307, 1312, 1317, 1319,
        1323, 1326, 1332, 1336, 1337, 1338, 1355, 1359, 1400, 1401, 1402, 1403, 1404, 1407, 1408, 1410, 1411, 1413, 1414,
        1418, 1421, 1442, 1450, 1460, 1461, 1801, 2221, 2226, 2245, 2351, 10004, 10009, 10013, 10014, 10022,
        10024, 10035, 10036, 10037, 10038, 10039, 10040, 10041, 10042, 10043, 10044, 10045, 10046, 10047, 10048,
        10049, 10050, 10051, 10052, 10053, 10054, 10055, 10056, 10057, 10058, 10059, 10060, 10061, 10062, 10063,
        10064, 10065, 10066, 10067, 10091, 10092, 10093, 10101, 10109, 11001, 11002, 11003, 11004, 15100,
        // security-package statuses
        0x00090312, 0x00090313, 0x00090314, 0x00090321, 0x80090300, 0x80090301, 0x80090302, 0x80090303,
        0x80090304, 0x80090305, 0x80090308, 0x8009030A, 0x8009030C, 0x8009030D, 0x8009030E, 0x8009030F,
        0x80090310, 0x80090311, 0x80090317, 0x80090318, 0x80090321, 0x80090322, 0x80090324,
    };
    for (DWORD code : codes) {
        std::string text = SystemText(code);
        // This has to stop the test on a short text: the subtractions below would wrap around for
        // a text of fewer than three characters.
        ASSERT_GT(text.size(), 3u) << code;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
        // The character just before the line end must not be a blank, which catches texts stored
        // with trailing spaces.
        EXPECT_NE(text[text.size() - 3], ' ') << code;
    }
}

TEST(FormatMessage, UnknownCodeGivesNothing)
{
    // 0x80070005 is the HRESULT form of error 5, access denied. It is looked up as it stands and
    // not reduced to 5, so it has no text.
    for (DWORD code : {20u, 7777u, 0x20000001u, 0x80070005u}) {
        SetLastError(0);
        EXPECT_EQ(SystemText(code), "") << code;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND)) << code;
    }
}

TEST(FormatMessage, WideTextIntoTheCallersBuffer)
{
    WCHAR buffer[64];
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // The text has 17 characters and a two-character line end, so 19 are reported; the terminator
    // makes 20 the smallest buffer that works.
    ASSERT_EQ(FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 20, nullptr), 19u);
    EXPECT_EQ(std::u16string(buffer), u"Access is denied.\r\n");
    EXPECT_EQ(FormatMessageW(flags, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 19, nullptr), 0u); // no room for the 0
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    WCHAR* allocated = nullptr;
    // The size of 0 is a minimum for the allocation, not a limit. The 35 are 33 characters and the
    // line end, without the terminator. The check must be an assertion because the pointer is read
    // right after it.
    ASSERT_EQ(FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, WSAEINVAL, 0,
                             reinterpret_cast<LPWSTR>(&allocated), 0, nullptr),
              35u);
    EXPECT_EQ(std::u16string(allocated), u"An invalid argument was supplied.\r\n");
    LocalFree(allocated);
}

TEST(FormatMessage, FlagsAndLanguages)
{
    // The system flags without the one that ignores inserts: texts free of markers still work, but
    // one with %1 fails since SystemText passes no arguments.
    const DWORD noInserts = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM;
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, noInserts), "Access is denied.\r\n");
    EXPECT_EQ(SystemText(ERROR_BAD_EXE_FORMAT, noInserts), ""); // inserts without arguments
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The width mask replaces the line breaks of the stored text with blanks, so this result ends
    // in a space and not in a line end.
    EXPECT_EQ(SystemText(ERROR_UNRECOGNIZED_VOLUME, kSystemFlags | FORMAT_MESSAGE_MAX_WIDTH_MASK),
              "The volume does not contain a recognized file system. Please make sure that all required file "
              "system drivers are loaded and that the volume is not corrupted. ");
    // SystemText passes a null source, which a lookup from a string cannot do without.
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Neutral, user default, system default, US English and British English all lead to the same
    // English text. German, 0x0407, is refused below with an error of its own, not answered in
    // English.
    for (DWORD language : {0u, 0x0400u, 0x0800u, 0x0409u, 0x0809u})
        EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, kSystemFlags, language), "Access is denied.\r\n") << language;
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, kSystemFlags, 0x0407), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

} // namespace
