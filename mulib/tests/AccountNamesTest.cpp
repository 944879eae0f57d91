// Account names: the forms of the format table, and the current account, user and computer on the layer,
// whose users are accounts of this computer.
#include "mulib/AccountNames.h"
#include "mulib/Advapi32Dll.h"
#include "mulib/UxThemeDll.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks account names in two ways. A table runs fixed parts through FormatAccountName, so the
// domain forms are covered although the live account is local, and the live tests compare the name
// wrappers and GetCurrentAccountName with what the system calls return. The last test turns to the
// library loaders, whose instances exist before any test body runs.
struct FormatCase {
    const char* label;
    AccountNameParts parts;
    DWORD format;
    std::u16string expected;
};

// The order is name, domain, computer. With an empty domain, format 2 gives the bare "ann" and
// format 3 falls back to the computer, "HOST\ann"; with CORP set, both give "CORP\ann".
const AccountNameParts kLocal{u"ann", u"", u"HOST"};
const AccountNameParts kDomain{u"ann", u"CORP", u"HOST"};
const AccountNameParts kNoComputer{u"ann", u"", u""};
const AccountNameParts kNoName{u"", u"CORP", u"HOST"};

const FormatCase kFormatCases[] = {
    {"localName", kLocal, 0, u"ann"},
    {"localAtComputer", kLocal, 1, u"ann@HOST"},
    {"localBareName", kLocal, 2, u"ann"},
    {"localComputerQualified", kLocal, 3, u"HOST\\ann"},
    {"domainAtComputer", kDomain, 1, u"ann@HOST"},
    {"domainQualified", kDomain, 2, u"CORP\\ann"},
    {"domainQualifiedAgain", kDomain, 3, u"CORP\\ann"},
    {"noComputerAt", kNoComputer, 1, u"ann"},
    {"noComputerQualified", kNoComputer, 3, u"ann"},
    {"noNameAnyForm", kNoName, 3, u""},
    {"noNameAt", kNoName, 1, u""},
    {"unknownFormat", kDomain, 5, u""},
};

class AccountNameFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(AccountNameFormat, Builds)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(std::u16string(FormatAccountName(c.parts, c.format)), c.expected);
}

// The label becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AccountNameFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AccountNamesTest, UserAndComputerAsTheSystemGivesThem)
{
    WCHAR user[UNLEN + 1];
    DWORD size = UNLEN + 1;
    ASSERT_TRUE(GetUserNameW(user, &size));
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1];
    // GetUserNameW has overwritten size with the length of the user name, so it must be set again
    // to this buffer's capacity.
    size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &size));

    // The old text shows that the wrapper replaces the string instead of appending to it.
    widestring name(u"before");
    const GetUserNameWide userResult(name);
    EXPECT_TRUE(userResult.Succeeded());
    EXPECT_EQ(name, widestring(user));
    widestring host;
    const GetComputerNameWide computerResult(host);
    EXPECT_TRUE(computerResult.Succeeded());
    EXPECT_EQ(host, widestring(computer));
}

// The process runs as an account of this computer: the domain is dropped, format 3 names the computer.
TEST(AccountNamesTest, CurrentAccountIsALocalAccount)
{
    widestring user, computer;
    GetUserNameWide userResult(user);
    GetComputerNameWide computerResult(computer);
    // With an empty user, the comparisons for formats 0 and 2 could pass without proving anything.
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(GetCurrentAccountName(0), user);
    EXPECT_EQ(std::u16string(GetCurrentAccountName(1)), user + u"@" + computer);
    EXPECT_EQ(GetCurrentAccountName(2), user);
    EXPECT_EQ(std::u16string(GetCurrentAccountName(3)), computer + u"\\" + user);
    EXPECT_TRUE(GetCurrentAccountName(4).empty());
}

TEST(AccountNamesTest, LibraryLoadersAtStartUp)
{
    ASSERT_NE(Advapi32Dll::Instance().Module(), nullptr);
    EXPECT_NE(Advapi32Dll::Proc<decltype(GetUserNameW)>("GetUserNameW"), nullptr);
    EXPECT_THROW(Advapi32Dll::Proc<decltype(GetUserNameW)>("GetUserNameX"), DllLoader::Err);

    // The layer has no theme library: the start-up loader stays empty, a strict one raises.
    EXPECT_EQ(UxThemeDll::Instance().Module(), nullptr);
    try {
        UxThemeDll strict(false);
        FAIL() << "no error";
    } catch (const DllLoader::Err& error) {
        // rfind from position 0 can match only at the start, so this is a prefix test; the path
        // and error text that follow are left open.
        EXPECT_EQ(std::string(error.what()).rfind("LoadLibrary(", 0), 0u) << error.what();
    }
}

} // namespace
