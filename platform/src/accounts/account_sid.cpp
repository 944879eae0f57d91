// IsValidSid, GetLengthSid and LookupAccountSid over the computer's users.
#include <windows.h>

#include "accounts/account_names.h"
#include "kernel/codepage_registry.h"
#include "kernel/fail.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace platform::accounts {
namespace {

// Turns a binary user identifier back into a user name and the computer's name. Both exported
// lookups enter the LookupSid template, where the character type matters only in picking the
// SystemNameArgument and CopyText overloads. It checks the arguments, then the system name, then
// goes from identifier to uid to login name, and measures both texts before it writes either.
// UidOfSid in turn relies on IsValidSid to refuse malformed identifiers.
std::string SystemNameArgument(LPCSTR name) { return WideToUtf8(AnsiToWide(name)); }
std::string SystemNameArgument(LPCWSTR name) { return WideToUtf8(name); }

bool IsThisComputer(const std::string& name)
{
    const std::string computer = ComputerName();
    // ComputerName is already in upper case, so only the caller's characters are raised; the size
    // test keeps equal from running past the shorter string.
    return name.size() == computer.size() &&
           std::equal(name.begin(), name.end(), computer.begin(),
                      [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

template <class Unit>
BOOL LookupSid(const Unit* systemName, PSID sid, Unit* name, LPDWORD nameLength, Unit* domain,
               LPDWORD domainLength, PSID_NAME_USE use)
{
    if (!sid || !nameLength || !domainLength || !use)
        return Fail(ERROR_INVALID_PARAMETER);
    // A null or empty system name stands for this computer.
    if (systemName && *systemName && !IsThisComputer(SystemNameArgument(systemName)))
        return Fail(ERROR_NONE_MAPPED);
    const std::optional<uid_t> uid = UidOfSid(sid);
    const std::optional<std::string> user = uid ? UserName(*uid) : std::nullopt;
    if (!user)
        return Fail(ERROR_NONE_MAPPED);
    const std::string computer = ComputerName();
    // A null buffer makes CopyText measure only.
    const DWORD userUnits = CopyText(*user, static_cast<Unit*>(nullptr), 0);
    const DWORD computerUnits = CopyText(computer, static_cast<Unit*>(nullptr), 0);
    // Equality is too small as well, since the lengths leave out the terminator: a 4-unit name
    // needs 5. Both required sizes are then stored, even if one buffer would have sufficed;
    // success stores the lengths without terminator.
    if (!name || !domain || *nameLength <= userUnits || *domainLength <= computerUnits) {
        *nameLength = userUnits + 1;
        *domainLength = computerUnits + 1;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    *nameLength = CopyText(*user, name, *nameLength);
    *domainLength = CopyText(computer, domain, *domainLength);
    *use = SidTypeUser;
    return TRUE;
}

} // namespace
} // namespace platform::accounts

BOOL WINAPI IsValidSid(PSID pSid)
{
    const auto* sid = static_cast<const SID*>(pSid);
    return sid && sid->Revision == SID_REVISION && sid->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

DWORD WINAPI GetLengthSid(PSID pSid)
{
    const auto* sid = static_cast<const SID*>(pSid);
    // Two sub-authorities give 8 + 2 * 4 = 16 bytes.
    return static_cast<DWORD>(offsetof(SID, SubAuthority) + sid->SubAuthorityCount * sizeof(DWORD));
}

BOOL WINAPI LookupAccountSidA(LPCSTR lpSystemName, PSID Sid, LPSTR Name, LPDWORD cchName,
                              LPSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse)
{
    return platform::accounts::LookupSid(lpSystemName, Sid, Name, cchName, ReferencedDomainName,
                                         cchReferencedDomainName, peUse);
}

BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                              LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse)
{
    return platform::accounts::LookupSid(lpSystemName, Sid, Name, cchName, ReferencedDomainName,
                                         cchReferencedDomainName, peUse);
}
