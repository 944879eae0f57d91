// User names, the computer name and the user identifiers behind the account functions.
#include "accounts/account_names.h"

#include "kernel/codepage_registry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace platform::accounts {
namespace {

// S-1-22-1-<uid>: authority 22, the identifiers of Unix users.
constexpr BYTE kUnixAuthority = 22;
constexpr DWORD kUnixUserKind = 1;

template <class Unit>
DWORD CopyUnits(const std::basic_string<Unit>& text, Unit* buffer, DWORD capacity)
{
    // The strict comparison keeps one unit for the terminator: a 4-character name needs a capacity
    // of 5, and with 4 the buffer stays untouched while 4 is still returned.
    if (buffer && capacity > text.size()) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
    }
    return static_cast<DWORD>(text.size());
}

} // namespace

std::optional<std::string> UserName(uid_t uid)
{
    std::vector<char> scratch(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A uid without an entry is reported as 0 with a null found, so both results are tested.
    if (getpwuid_r(uid, &entry, scratch.data(), scratch.size(), &found) != 0 || !found)
        return std::nullopt;
    // pw_name points into scratch, so the name is copied out before the vector is destroyed.
    return std::string(found->pw_name);
}

std::string ComputerName()
{
    char host[HOST_NAME_MAX + 1] = {};
    // The zeroed last byte is not offered to gethostname, so even a cut-off name ends there.
    if (gethostname(host, sizeof host - 1) != 0)
        return "LOCALHOST";
    std::string name(host, std::strcspn(host, "."));
    name.resize(std::min<std::size_t>(name.size(), MAX_COMPUTERNAME_LENGTH));
    // Only ASCII letters change, whatever the locale; box-7.lan, already cut at the dot, becomes
    // BOX-7.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return name;
}

std::vector<BYTE> UserSid(uid_t uid)
{
    // 8 header bytes and two 4-byte sub-authorities make 16; the vector starts zeroed, so just the
    // last authority byte has to be set.
    std::vector<BYTE> bytes(offsetof(SID, SubAuthority) + 2 * sizeof(DWORD));
    auto* sid = reinterpret_cast<SID*>(bytes.data());
    sid->Revision = SID_REVISION;
    sid->SubAuthorityCount = 2;
    sid->IdentifierAuthority.Value[5] = kUnixAuthority;
    const DWORD subAuthorities[2] = {kUnixUserKind, static_cast<DWORD>(uid)};
    // Copied as bytes because SID declares room for one sub-authority only.
    std::memcpy(bytes.data() + offsetof(SID, SubAuthority), subAuthorities, sizeof subAuthorities);
    return bytes;
}

std::optional<uid_t> UidOfSid(PSID sid)
{
    if (!sid || !IsValidSid(sid))
        return std::nullopt;
    const auto* header = static_cast<const SID*>(sid);
    const SID_IDENTIFIER_AUTHORITY unix{{0, 0, 0, 0, 0, kUnixAuthority}};
    // The count has to be exactly 2 before two sub-authorities are read from behind the header.
    if (header->SubAuthorityCount != 2 || std::memcmp(&header->IdentifierAuthority, &unix, sizeof unix) != 0)
        return std::nullopt;
    DWORD subAuthorities[2];
    std::memcpy(subAuthorities, static_cast<const BYTE*>(sid) + offsetof(SID, SubAuthority), sizeof subAuthorities);
    if (subAuthorities[0] != kUnixUserKind)
        return std::nullopt;
    return static_cast<uid_t>(subAuthorities[1]);
}

DWORD CopyText(const std::string& utf8, LPSTR buffer, DWORD capacity)
{
    return CopyUnits(WideToAnsi(Utf8ToWide(utf8)), buffer, capacity);
}

DWORD CopyText(const std::string& utf8, LPWSTR buffer, DWORD capacity)
{
    return CopyUnits(Utf8ToWide(utf8), buffer, capacity);
}

} // namespace platform::accounts
