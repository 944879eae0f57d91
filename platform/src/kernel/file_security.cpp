// Reading a self-relative security descriptor's DACL as owner permission bits.
#include "kernel/file_security.h"

#include "accounts/account_names.h"
#include "kernel/file_object.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Holding any one of `rights` is enough to give `bits`, so append access alone already yields the
// owner's write bit.
struct RightBits {
    DWORD rights;
    mode_t bits;
};

// Execute rights give no bit: files are created without execute bits, as Windows grants them by default.
constexpr RightBits kOwnerBits[] = {
    {kReadDataRights, S_IRUSR},
    {kWriteDataRights, S_IWUSR},
};

// S-1-3-4: whoever owns the object.
constexpr BYTE kOwnerRightsSid[] = {SID_REVISION, 1, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0};

// Copies the value out because an offset inside the descriptor need not be aligned for T. Nothing
// is bounds-checked here; that is left to the caller.
template <class T>
T ReadAt(const BYTE* base, DWORD offset)
{
    T value;
    std::memcpy(&value, base + offset, sizeof value);
    return value;
}

bool IsOwner(PSID sid, DWORD sidLength)
{
    // The length is compared first so that memcmp never reads past a shorter identifier.
    if (sidLength == sizeof kOwnerRightsSid && std::memcmp(sid, kOwnerRightsSid, sidLength) == 0)
        return true;
    auto uid = accounts::UidOfSid(sid);
    return uid && *uid == geteuid();
}

mode_t OwnerBits(ACCESS_MASK mask)
{
    // Generic rights must be expanded first, since the table knows only file rights: GENERIC_ALL
    // becomes FILE_ALL_ACCESS and gives 0600.
    DWORD rights = ExpandGenericAccess(mask);
    mode_t bits = 0;
    for (const auto& row : kOwnerBits)
        if (rights & row.rights)
            bits |= row.bits;
    return bits;
}

// Walks the entries of the list at `acl`; each must lie inside it and carry a whole identifier.
DWORD ModeOfAcl(const BYTE* acl, mode_t& mode)
{
    const auto header = ReadAt<ACL>(acl, 0);
    if (header.AclRevision != ACL_REVISION || header.AclSize < sizeof(ACL))
        return ERROR_INVALID_ACL;
    constexpr DWORD kSidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
    // A list with no entries leaves this at 0, a file with no permission bits, which differs from
    // the nullopt that asks for the defaults.
    mode = 0;
    DWORD offset = sizeof(ACL);
    for (WORD index = 0; index < header.AceCount; ++index) {
        // `offset` never passes AclSize, as the header check and the AceSize check below ensure,
        // so this unsigned subtraction cannot wrap.
        if (header.AclSize - offset < sizeof(ACE_HEADER))
            return ERROR_INVALID_ACL;
        const auto ace = ReadAt<ACE_HEADER>(acl, offset);
        // The smallest size accepted is 8 + 8 = 16 bytes, enough to hold the identifier's revision
        // and subauthority count, which the calls below read to work out its full length.
        if (ace.AceSize > header.AclSize - offset || ace.AceSize < kSidOffset + offsetof(SID, SubAuthority))
            return ERROR_INVALID_ACL;
        auto* sid = const_cast<BYTE*>(acl + offset + kSidOffset);
        DWORD sidRoom = ace.AceSize - kSidOffset;
        if (!IsValidSid(sid) || GetLengthSid(sid) > sidRoom)
            return ERROR_INVALID_ACL;
        // A single deny entry, inheritance flag or other account rejects the whole list, because
        // owner bits alone could not express it.
        if (ace.AceType != ACCESS_ALLOWED_ACE_TYPE || ace.AceFlags != 0 || !IsOwner(sid, GetLengthSid(sid)))
            return ERROR_NOT_SUPPORTED;
        mode |= OwnerBits(ReadAt<ACCESS_MASK>(acl, offset + offsetof(ACCESS_ALLOWED_ACE, Mask)));
        offset += ace.AceSize;
    }
    return ERROR_SUCCESS;
}

} // namespace

DWORD NewFileMode(const SECURITY_ATTRIBUTES* attributes, std::optional<mode_t>& mode)
{
    // Cleared first, so each early return leaves nullopt.
    mode.reset();
    if (attributes == nullptr || attributes->lpSecurityDescriptor == nullptr)
        return ERROR_SUCCESS;
    const auto* base = static_cast<const BYTE*>(attributes->lpSecurityDescriptor);
    const auto descriptor = ReadAt<SECURITY_DESCRIPTOR_RELATIVE>(base, 0);
    if (descriptor.Revision != SECURITY_DESCRIPTOR_REVISION || !(descriptor.Control & SE_SELF_RELATIVE))
        return ERROR_INVALID_SECURITY_DESCR;
    if (!(descriptor.Control & SE_DACL_PRESENT) || descriptor.Dacl == 0)
        return ERROR_SUCCESS;
    if (!(descriptor.Control & SE_DACL_PROTECTED))
        return ERROR_NOT_SUPPORTED; // the parent directory's inheritable entries have no equivalent
    // ModeOfAcl may fail after gathering some bits, so they go into a local and reach `mode` only
    // on success.
    mode_t bits = 0;
    if (DWORD error = ModeOfAcl(base + descriptor.Dacl, bits))
        return error;
    mode = bits;
    return ERROR_SUCCESS;
}

} // namespace platform
