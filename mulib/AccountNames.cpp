// User, computer and account names.
#include "mulib/AccountNames.h"

#include "DuDarLib/datavect.h"
#include "foundation/Kernel32Dll.h"
#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibHandle.h"
#include "foundation/TextConversion.h"
#include "mulib/Advapi32Dll.h"
#include "mulib/OsVersion.h"

#include <algorithm>
#include <vector>

namespace {

// Finds the names of the current user and computer and joins them into one text.
// GetCurrentAccountName reads the computer name first, because the token step compares the
// account's domain with it, then tries the process token, falls back to the plain user name, and
// hands the parts to FormatAccountName. The wide functions are looked up at run time on the NT
// platform only; elsewhere the narrow ones are used and their text is converted.
constexpr DWORD kUserNameBuffer = 266;
constexpr DWORD kComputerNameBuffer = 25;
constexpr DWORD kQueryAccess = 8; // TOKEN_QUERY

// When the version cannot be read the platform id is 0, so the narrow functions are used.
bool IsNtPlatform() { return OsVersion::GetCurrent().platformId == VER_PLATFORM_WIN32_NT; }

widestring FromAnsi(const char* text) { return ToWideString(cpstring(text, encstring<char>::UpToZero, CP_ACP)); }

// Whether two names are equal without regard to case.
bool SameName(widestring a, widestring b)
{
    // CharLowerBuffW changes the text in place, which is why both names are taken by value.
    CharLowerBuffW(a.data(), static_cast<DWORD>(a.size()));
    CharLowerBuffW(b.data(), static_cast<DWORD>(b.size()));
    return a == b;
}

// The token user's identifier into bytes; false when the token cannot tell.
bool ReadTokenUser(HANDLE token, datavect<unsigned char>& bytes)
{
    const auto getInformation = Advapi32Dll::Proc<decltype(::GetTokenInformation)>("GetTokenInformation");
    DWORD length = 0;
    // This call only asks for the length and is expected to fail for want of a buffer; any other
    // error means there is nothing to read.
    if (!getInformation(token, TokenUser, nullptr, 0, &length) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // Room for twice the reported length; a nonzero result of resize means the memory could not be
    // had.
    if (bytes.resize(2 * length) != 0)
        return false;
    return getInformation(token, TokenUser, bytes.begin(), bytes.size(), &length) != FALSE;
}

// The name and domain of the user account an identifier names; false for any other identifier or a failure.
bool LookUpUserAccount(PSID sid, AccountNameParts& parts)
{
    const auto lookup = Advapi32Dll::Proc<decltype(::LookupAccountSidW)>("LookupAccountSidW");
    DWORD nameLength = 0, domainLength = 0;
    SID_NAME_USE use{};
    // The result is ignored, since without buffers the call serves only to fill in the two
    // lengths. A name length still at 0 means the identifier could not be resolved.
    lookup(nullptr, sid, nullptr, &nameLength, nullptr, &domainLength, &use);
    if (nameLength == 0)
        return false;
    std::vector<WCHAR> name(2 * static_cast<std::size_t>(nameLength));
    // At least one element, so that a domain length of 0 still gives a real buffer for the second
    // call.
    std::vector<WCHAR> domain(std::max<std::size_t>(2 * static_cast<std::size_t>(domainLength), 1));
    // The lengths are in and out values: they must hold the true capacities before the second
    // call.
    nameLength = static_cast<DWORD>(name.size());
    domainLength = static_cast<DWORD>(domain.size());
    if (!lookup(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength, &use) || use != SidTypeUser)
        return false;
    // The parts are stored only after full success, so after a failure an empty name tells
    // GetCurrentAccountName to fall back.
    parts.name = widestring(name.data());
    parts.domain = widestring(domain.data());
    return true;
}

// Name and domain from the process token; a local account's domain is made empty.
void ReadTokenAccount(AccountNameParts& parts)
{
    const auto openToken = Advapi32Dll::Proc<decltype(::OpenProcessToken)>("OpenProcessToken");
    HANDLE opened = nullptr;
    if (!openToken(GetCurrentProcess(), kQueryAccess, &opened))
        return;
    const KvLib::Handle token(opened, true);
    datavect<unsigned char> user;
    if (!ReadTokenUser(token.Get(), user))
        return;
    // The identifier lies inside the bytes of user, which must therefore stay alive and unchanged
    // during the lookup.
    if (!LookUpUserAccount(reinterpret_cast<TOKEN_USER*>(user.begin())->User.Sid, parts))
        return;
    // With computer "PC1", a domain of "pc1" or "." counts as local and is cleared, so format 2
    // gives the bare name and format 3 puts the computer in front.
    if (parts.domain == u"." || SameName(parts.domain, parts.computer))
        parts.domain.clear();
}

} // namespace

GetUserNameWide::GetUserNameWide(widestring& name)
{
    DWORD size = kUserNameBuffer;
    if (IsNtPlatform()) {
        WCHAR buffer[kUserNameBuffer] = {};
        const auto getUserName = Advapi32Dll::Proc<decltype(::GetUserNameW)>("GetUserNameW");
        // Conclude is handed the failure condition, hence the negation, and yields true on
        // success; only then is name replaced.
        if (Conclude<KvLib::FileException>(!getUserName(buffer, &size), u"GetUserNameA()"))
            name = widestring(buffer);
        return;
    }
    char buffer[kUserNameBuffer] = {};
    if (Conclude<KvLib::FileException>(!GetUserNameA(buffer, &size), u"GetUserNameA()"))
        name = FromAnsi(buffer);
}

GetComputerNameWide::GetComputerNameWide(widestring& name)
{
    DWORD size = kComputerNameBuffer;
    if (IsNtPlatform()) {
        WCHAR buffer[kComputerNameBuffer] = {};
        // Looked up by name at run time, whereas the narrow function below is called directly.
        const auto getComputerName = Kernel32Dll::Instance().Lookup<decltype(::GetComputerNameW)>("GetComputerNameW");
        if (Conclude<KvLib::FileException>(!getComputerName(buffer, &size), u"GetComputerNameA()"))
            name = widestring(buffer);
        return;
    }
    char buffer[kComputerNameBuffer] = {};
    if (Conclude<KvLib::FileException>(!GetComputerNameA(buffer, &size), u"GetComputerNameA()"))
        name = FromAnsi(buffer);
}

widestring FormatAccountName(const AccountNameParts& parts, DWORD format)
{
    widestring text = parts.name;
    if (parts.name.empty())
        return text;
    // Format 3 names the computer when the domain is empty.
    const widestring& prefix = !parts.domain.empty() || format == 2 ? parts.domain : parts.computer;
    // For name "ann", computer "PC1" and no domain, formats 0 to 3 give "ann", "ann@PC1", "ann"
    // and "PC1\ann". With domain "CORP", formats 2 and 3 both give "CORP\ann".
    switch (format) {
    case 0:
        break;
    case 1:
        if (!parts.computer.empty())
            text += u"@" + parts.computer;
        break;
    case 2:
    case 3:
        if (!prefix.empty())
            text = prefix + u"\\" + parts.name;
        break;
    default:
        text.clear();
    }
    return text;
}

widestring GetCurrentAccountName(DWORD format)
{
    AccountNameParts parts;
    GetComputerNameWide computer(parts.computer);
    // Without a computer name a local domain could not be recognised, so the token is not
    // consulted at all.
    if (IsNtPlatform() && !parts.computer.empty())
        ReadTokenAccount(parts);
    // The domain is still empty when the token lookup failed, so a name found here is formatted
    // like that of a local account.
    if (parts.name.empty())
        GetUserNameWide user(parts.name);
    return FormatAccountName(parts, format);
}
