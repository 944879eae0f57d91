// ConvertStringSecurityDescriptorToSecurityDescriptorA: a DACL-only descriptor text to its
// self-relative form.
#include "kernel/fail.h"

#include "codec/BigEndian.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// Parses a descriptor text of the form D:(entry)(entry) and lays it out as one block: descriptor
// header, ACL header, entries. ConvertDescriptorText checks the arguments and copies what
// BuildDescriptor returns into memory for the caller; BuildDescriptor walks the entries, and
// AppendAce adds each to a byte vector with the help of the name tables. A helper that meets text
// it does not accept returns nullopt or false, which ends the whole conversion, so no partial
// descriptor is handed out.
struct NamedRights {
    std::string_view name;
    ACCESS_MASK rights;
};

// Names are two letters long, because ParseRights cuts its text into pairs.
constexpr NamedRights kRightNames[] = {
    {"FA", FILE_ALL_ACCESS},     {"FR", FILE_GENERIC_READ}, {"FW", FILE_GENERIC_WRITE},
    {"FX", FILE_GENERIC_EXECUTE}, {"GA", GENERIC_ALL},       {"GR", GENERIC_READ},
    {"GW", GENERIC_WRITE},        {"GX", GENERIC_EXECUTE},
};

struct NamedSid {
    std::string_view name;
    std::string_view text;
};

constexpr NamedSid kSidNames[] = {
    {"OW", "S-1-3-4"},
    {"WD", "S-1-1-0"},
    {"SY", "S-1-5-18"},
    {"BA", "S-1-5-32-544"},
};

struct AceType {
    std::string_view name;
    BYTE type;
};

constexpr AceType kAceTypes[] = {
    {"A", ACCESS_ALLOWED_ACE_TYPE},
    {"D", ACCESS_DENIED_ACE_TYPE},
};

// Size of an entry's fixed part, header and mask (8 bytes); the SID's bytes follow from here on.
constexpr DWORD kSidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);

template <class Row, std::size_t N>
const Row* FindRow(const Row (&table)[N], std::string_view name)
{
    for (const auto& row : table)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Splits off the text up to `separator`, or nullopt when it does not occur.
std::optional<std::string_view> TakeUntil(std::string_view& text, char separator)
{
    auto end = text.find(separator);
    // The text is left unchanged on failure, so further calls with the same separator fail too;
    // AppendAce relies on this.
    if (end == std::string_view::npos)
        return std::nullopt;
    auto field = text.substr(0, end);
    text.remove_prefix(end + 1);
    return field;
}

template <class Number>
std::optional<Number> ParseNumber(std::string_view text, int base)
{
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that is not a digit, so the end is checked as well:
    // "12x" would otherwise pass as 12. A value too large for the type sets the error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<ACCESS_MASK> ParseRights(std::string_view text)
{
    // The prefix is removed because from_chars does not accept it in base 16.
    if (text.starts_with("0x"))
        return ParseNumber<ACCESS_MASK>(text.substr(2), 16);
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    ACCESS_MASK rights = 0;
    // "FRFW" is read as FR and FW, and their masks are combined; one unknown pair refuses the
    // whole text.
    for (; !text.empty(); text.remove_prefix(2)) {
        const auto* row = FindRow(kRightNames, text.substr(0, 2));
        if (!row)
            return std::nullopt;
        rights |= row->rights;
    }
    return rights;
}

// "S-1-<authority>-<sub>...", at most SID_MAX_SUB_AUTHORITIES sub-authorities.
std::optional<std::vector<BYTE>> ParseSidText(std::string_view text)
{
    if (!text.starts_with("S-1-"))
        return std::nullopt;
    text.remove_prefix(4);
    std::vector<std::string_view> fields;
    for (auto field = TakeUntil(text, '-'); field; field = TakeUntil(text, '-'))
        fields.push_back(*field);
    // The last field has no dash behind it: "S-1-5-32-544" leaves 5, 32 and 544, the authority and
    // two sub-authorities.
    fields.push_back(text);
    if (fields.size() > 1 + SID_MAX_SUB_AUTHORITIES)
        return std::nullopt;
    auto authority = ParseNumber<DWORD>(fields[0], 10);
    if (!authority)
        return std::nullopt;
    // Eight fixed bytes plus four for each sub-authority, so "S-1-5-32-544" takes 16. The vector
    // starts zeroed, which leaves the two high authority bytes at 0.
    std::vector<BYTE> sid(offsetof(SID, SubAuthority) + (fields.size() - 1) * sizeof(DWORD));
    sid[0] = SID_REVISION;
    sid[1] = static_cast<BYTE>(fields.size() - 1);
    codec::StoreBigEndian32(sid.data() + 4, *authority); // the low half of the 48-bit authority
    for (std::size_t index = 1; index < fields.size(); ++index) {
        auto sub = ParseNumber<DWORD>(fields[index], 10);
        if (!sub)
            return std::nullopt;
        // Sub-authorities are stored in the machine's byte order, unlike the big-endian authority.
        std::memcpy(sid.data() + offsetof(SID, SubAuthority) + (index - 1) * sizeof(DWORD), &*sub, sizeof(DWORD));
    }
    return sid;
}

std::optional<std::vector<BYTE>> ParseSid(std::string_view text)
{
    const auto* named = FindRow(kSidNames, text);
    return ParseSidText(named ? named->text : text);
}

// "type;;rights;;;sid" (the parentheses removed), appended to `acl` as one entry.
bool AppendAce(std::string_view text, std::vector<BYTE>& acl)
{
    auto type = TakeUntil(text, ';');
    auto flags = TakeUntil(text, ';');
    auto rightsText = TakeUntil(text, ';');
    auto objectType = TakeUntil(text, ';');
    auto inheritedType = TakeUntil(text, ';');
    // The fifth field exists only if the four before it do, so this one test covers them all. What
    // remains in `text` is the SID: "A;;FA;;;BA" leaves "BA".
    if (!inheritedType || !flags->empty() || !objectType->empty() || !inheritedType->empty())
        return false;
    const auto* typeRow = FindRow(kAceTypes, *type);
    auto rights = ParseRights(*rightsText);
    auto sid = ParseSid(text);
    if (!typeRow || !rights || !sid)
        return false;
    // Allow and deny entries have the same layout, so one structure serves both.
    ACCESS_ALLOWED_ACE ace{};
    ace.Header.AceType = typeRow->type;
    ace.Header.AceSize = static_cast<WORD>(kSidOffset + sid->size());
    ace.Mask = *rights;
    const auto* aceBytes = reinterpret_cast<const BYTE*>(&ace);
    // Stops before SidStart, which is only the placeholder for the SID appended next.
    acl.insert(acl.end(), aceBytes, aceBytes + kSidOffset);
    acl.insert(acl.end(), sid->begin(), sid->end());
    return true;
}

// The whole descriptor, or nullopt for text outside the supported form.
std::optional<std::vector<BYTE>> BuildDescriptor(std::string_view text)
{
    if (!text.starts_with("D:"))
        return std::nullopt;
    text.remove_prefix(2);
    SECURITY_DESCRIPTOR_RELATIVE descriptor{};
    descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
    descriptor.Control = SE_SELF_RELATIVE | SE_DACL_PRESENT;
    if (text.starts_with("P")) {
        descriptor.Control |= SE_DACL_PROTECTED;
        text.remove_prefix(1);
    }
    std::vector<BYTE> aces;
    WORD count = 0;
    // "D:" alone passes with no entries; the DACL is then present but empty, which grants nobody
    // access.
    for (; !text.empty(); ++count) {
        // The count is a WORD and must not wrap to 0.
        if (text.front() != '(' || count == 0xFFFF)
            return std::nullopt;
        text.remove_prefix(1);
        auto entry = TakeUntil(text, ')');
        if (!entry || !AppendAce(*entry, aces))
            return std::nullopt;
    }
    // AclSize is a WORD too, so the total is checked before it is narrowed.
    if (sizeof(ACL) + aces.size() > 0xFFFF)
        return std::nullopt;
    ACL acl{};
    acl.AclRevision = ACL_REVISION;
    acl.AclSize = static_cast<WORD>(sizeof(ACL) + aces.size());
    acl.AceCount = count;
    // A self-relative descriptor holds offsets from its own start, not pointers. The owner, group
    // and SACL offsets stay 0, meaning absent.
    descriptor.Dacl = sizeof descriptor;

    // "D:(A;;FA;;;BA)" takes 20 bytes of descriptor, 8 of ACL header and 24 of entry, 52 in all.
    std::vector<BYTE> bytes(sizeof descriptor + acl.AclSize);
    std::memcpy(bytes.data(), &descriptor, sizeof descriptor);
    std::memcpy(bytes.data() + sizeof descriptor, &acl, sizeof acl);
    std::copy(aces.begin(), aces.end(), bytes.begin() + sizeof descriptor + sizeof acl);
    return bytes;
}

BOOL ConvertDescriptorText(LPCSTR text, DWORD revision, PSECURITY_DESCRIPTOR* descriptor, PULONG size)
{
    if (!text || !descriptor)
        return Fail(ERROR_INVALID_PARAMETER);
    if (revision != SDDL_REVISION_1)
        return Fail(ERROR_UNKNOWN_REVISION);
    auto bytes = BuildDescriptor(text);
    if (!bytes)
        return Fail(ERROR_INVALID_PARAMETER);
    // The block passes to the caller, who releases it with LocalFree. Both outputs are written
    // only after this succeeds.
    void* block = LocalAlloc(LMEM_FIXED, bytes->size());
    if (!block)
        return FALSE;
    std::memcpy(block, bytes->data(), bytes->size());
    *descriptor = block;
    if (size)
        *size = static_cast<ULONG>(bytes->size());
    return TRUE;
}

} // namespace
} // namespace platform

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                 DWORD StringSDRevision,
                                                                 PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                 PULONG SecurityDescriptorSize)
{
    return platform::ConvertDescriptorText(StringSecurityDescriptor, StringSDRevision, SecurityDescriptor,
                                           SecurityDescriptorSize);
}
