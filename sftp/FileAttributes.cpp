/*
 * Converts between the attribute record and its bytes on the wire, and decodes name entries on top
 * of that. Encoding first derives a flag word from the record's presence flags, then writes the
 * fields in a fixed order. Decoding reads the flag word, resets the presence flags from it and
 * reads the fields in that same order, so a change to one side needs its mirror in the other.
 * Times, ACLs and extended pairs have a writing and a reading helper each, and reading helpers
 * check a count against the bytes left before they size a vector.
 */
#include "sftp/FileAttributes.h"

#include "sftp/ListingLine.h"
#include "sftp/SftpConstants.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/queue.h>

namespace SFTP {

namespace {

constexpr uint32_t kMinAceBytes = 16;      // three words and the who string's length
constexpr uint32_t kMinExtendedBytes = 8;  // two string lengths

// The nanoseconds follow the seconds directly and are left out entirely, not sent as zero, when
// subsecond is false; ReadTime must be given the same choice or every later field shifts by four
// bytes.
void WriteTime(CryptoPP::BufferedTransformation& sink, uint64_t seconds, uint32_t ns, bool subsecond)
{
    SSH::WriteUint64(sink, seconds);
    if (subsecond)
        SSH::WriteUint32(sink, ns);
}

void ReadTime(CryptoPP::BufferedTransformation& source, uint64_t& seconds, uint32_t& ns, bool subsecond)
{
    SSH::ReadUint64(source, seconds);
    if (subsecond)
        SSH::ReadUint32(source, ns);
}

void WriteExtended(CryptoPP::BufferedTransformation& sink, const std::vector<ExtendedAttribute>& extended)
{
    SSH::WriteUint32(sink, static_cast<uint32_t>(extended.size()));
    for (const ExtendedAttribute& pair : extended) {
        SSH::WriteString(sink, pair.type);
        SSH::WriteString(sink, pair.data);
    }
}

void WriteAcl(CryptoPP::BufferedTransformation& sink, const std::vector<Ace>& acl)
{
    // The ACL travels as one string, whose length comes before its content, so it is built in a
    // queue of its own first. Two entries with 5-byte who strings make a block of 4 + 2 * (16 + 5)
    // = 46 bytes.
    CryptoPP::ByteQueue block;
    SSH::WriteUint32(block, static_cast<uint32_t>(acl.size()));
    for (const Ace& ace : acl) {
        SSH::WriteUint32(block, ace.aceType);
        SSH::WriteUint32(block, ace.aceFlag);
        SSH::WriteUint32(block, ace.aceMask);
        SSH::WriteString(block, ace.who);
    }
    SSH::WriteQueueString(sink, block);
}

// Refuses a count of elements of at least minBytes each that the source cannot hold.
void RequireCount(CryptoPP::BufferedTransformation& source, uint32_t count, uint32_t minBytes)
{
    // Dividing the bytes left avoids a 32-bit product that could wrap: 0x10000000 elements of 16
    // bytes would multiply to 0 and pass. With 40 bytes left and 16 per element, a count of 2
    // passes and 3 is refused.
    if (count > source.MaxRetrievable() / minBytes)
        SSH::Disconnect(SSH::DisconnectProtocolError, "unexpected end of packet");
}

void ReadAcl(CryptoPP::BufferedTransformation& source, std::vector<Ace>& acl)
{
    CryptoPP::ByteQueue block;
    SSH::ReadStringInto(source, block);
    uint32_t count = 0;
    SSH::ReadUint32(block, count);
    // The bound is the ACL's own block, not the rest of the packet, because the entries are read
    // from the block alone. The check has to come before assign, which allocates for the full
    // count.
    RequireCount(block, count, kMinAceBytes);
    acl.assign(count, Ace());
    for (Ace& ace : acl) {
        SSH::ReadUint32(block, ace.aceType);
        SSH::ReadUint32(block, ace.aceFlag);
        SSH::ReadUint32(block, ace.aceMask);
        SSH::ReadString(block, ace.who);
    }
}

void ReadExtended(CryptoPP::BufferedTransformation& source, std::vector<ExtendedAttribute>& extended)
{
    uint32_t count = 0;
    SSH::ReadUint32(source, count);
    RequireCount(source, count, kMinExtendedBytes);
    // Replaces whatever an earlier decode left in the vector, so a reused record does not
    // accumulate pairs.
    extended.assign(count, ExtendedAttribute());
    for (ExtendedAttribute& pair : extended) {
        SSH::ReadString(source, pair.type);
        SSH::ReadString(source, pair.data);
    }
}

} // namespace

uint32_t ClampTime32(int64_t seconds)
{
    if (seconds <= 0)
        return 0;
    if (seconds > 0xFFFFFFFF)
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(seconds);
}

uint8_t TypeFromPermissions(uint32_t permissions)
{
    // The format field is compared as a whole value and not bit by bit, since 0x6000 and 0xC000
    // both contain the directory bit 0x4000. A mode of 0x81A4 masks to 0x8000 and gives a regular
    // file.
    switch (permissions & 0xF000) {
    case 0x8000:
        return TYPE_REGULAR;
    case 0x4000:
        return TYPE_DIRECTORY;
    case 0xA000:
        return TYPE_SYMLINK;
    case 0x1000:
    case 0x2000:
    case 0x6000:
    case 0xC000:
        return TYPE_SPECIAL;
    default:
        return TYPE_UNKNOWN;
    }
}

void EncodeAttributes(CryptoPP::BufferedTransformation& sink, const FileAttributes& a, uint32_t version)
{
    const bool v4 = version >= 4;
    uint32_t flags = 0;
    if (a.hasSize)
        flags |= ATTR_SIZE;
    // Numeric ids exist only below version 4 and names only from 4 on. A record holding just the
    // kind that the version lacks is sent without any owner.
    if (a.hasUidGid && !v4)
        flags |= ATTR_UIDGID;
    if (a.hasOwnerGroup && v4)
        flags |= ATTR_OWNERGROUP;
    if (a.hasPermissions)
        flags |= ATTR_PERMISSIONS;
    if (v4) {
        // One flag governs all the times, so with it set each time that is present carries its
        // nanoseconds, even if they are 0.
        if (a.hasSubsecondTimes)
            flags |= ATTR_SUBSECOND_TIMES;
        if (a.hasAccessTime)
            flags |= ATTR_ACCESSTIME;
        if (a.hasCreateTime)
            flags |= ATTR_CREATETIME;
        if (a.hasModifyTime)
            flags |= ATTR_MODIFYTIME;
        if (a.hasAcl)
            flags |= ATTR_ACL;
    } else if (a.hasAccessTime && a.hasModifyTime) {
        // Below version 4 a single flag covers both times, so a record with only one of them sends
        // neither.
        flags |= ATTR_ACMODTIME;
    }
    if (a.hasExtended)
        flags |= ATTR_EXTENDED;

    SSH::WriteUint32(sink, flags);
    // From version 4 the type byte is sent even with no flag set, which makes the shortest block 5
    // bytes instead of 4.
    if (v4)
        SSH::WriteByte(sink, a.type);
    if (flags & ATTR_SIZE)
        SSH::WriteUint64(sink, a.size);
    if (!v4 && (flags & ATTR_UIDGID)) {
        SSH::WriteUint32(sink, a.uid);
        SSH::WriteUint32(sink, a.gid);
    }
    if (v4 && (flags & ATTR_OWNERGROUP)) {
        SSH::WriteString(sink, a.owner);
        SSH::WriteString(sink, a.group);
    }
    if (flags & ATTR_PERMISSIONS)
        SSH::WriteUint32(sink, a.permissions);
    if (v4) {
        const bool sub = a.hasSubsecondTimes;
        if (a.hasAccessTime)
            WriteTime(sink, a.accessTime, a.accessTimeNs, sub);
        if (a.hasCreateTime)
            WriteTime(sink, a.createTime, a.createTimeNs, sub);
        if (a.hasModifyTime)
            WriteTime(sink, a.modifyTime, a.modifyTimeNs, sub);
        if (a.hasAcl)
            WriteAcl(sink, a.acl);
    } else if (flags & ATTR_ACMODTIME) {
        // A value of 2^63 or more turns negative in the cast and is therefore sent as 0;
        // 0x100000000 is sent as 0xFFFFFFFF.
        SSH::WriteUint32(sink, ClampTime32(static_cast<int64_t>(a.accessTime)));
        SSH::WriteUint32(sink, ClampTime32(static_cast<int64_t>(a.modifyTime)));
    }
    if (a.hasExtended)
        WriteExtended(sink, a.extended);
}

void DecodeAttributes(CryptoPP::BufferedTransformation& source, FileAttributes& a, uint32_t version)
{
    const bool v4 = version >= 4;
    uint32_t flags = 0;
    SSH::ReadUint32(source, flags);
    a.hasSize = (flags & ATTR_SIZE) != 0;
    a.hasPermissions = (flags & ATTR_PERMISSIONS) != 0;
    a.hasExtended = (flags & ATTR_EXTENDED) != 0;
    a.hasUidGid = !v4 && (flags & ATTR_UIDGID);
    a.hasOwnerGroup = v4 && (flags & ATTR_OWNERGROUP);
    a.hasSubsecondTimes = v4 && (flags & ATTR_SUBSECOND_TIMES);
    a.hasAccessTime = (flags & ATTR_ACCESSTIME) != 0; // ACMODTIME below 4
    a.hasCreateTime = v4 && (flags & ATTR_CREATETIME);
    // Below version 4 the one bit tested for the access time announces both times, so the second
    // flag copies the first.
    a.hasModifyTime = v4 ? (flags & ATTR_MODIFYTIME) != 0 : a.hasAccessTime;
    a.hasAcl = v4 && (flags & ATTR_ACL);

    if (v4)
        SSH::ReadByte(source, a.type);
    else
        a.type = TYPE_UNKNOWN;
    if (a.hasSize)
        SSH::ReadUint64(source, a.size);
    if (a.hasUidGid) {
        SSH::ReadUint32(source, a.uid);
        SSH::ReadUint32(source, a.gid);
    }
    if (a.hasOwnerGroup) {
        SSH::ReadString(source, a.owner);
        SSH::ReadString(source, a.group);
    }
    if (a.hasPermissions) {
        SSH::ReadUint32(source, a.permissions);
        // Without a type byte on the wire, the format bits of the mode are the source of the type.
        // If the permissions are absent too, it stays unknown, and TypeFromLongName can still take
        // it from the long name.
        if (!v4 && a.type == TYPE_UNKNOWN)
            a.type = TypeFromPermissions(a.permissions);
    }
    if (v4) {
        const bool sub = a.hasSubsecondTimes;
        if (a.hasAccessTime)
            ReadTime(source, a.accessTime, a.accessTimeNs, sub);
        if (a.hasCreateTime)
            ReadTime(source, a.createTime, a.createTimeNs, sub);
        if (a.hasModifyTime)
            ReadTime(source, a.modifyTime, a.modifyTimeNs, sub);
        if (a.hasAcl)
            ReadAcl(source, a.acl);
    } else if (a.hasAccessTime) {
        uint32_t atime = 0;
        uint32_t mtime = 0;
        SSH::ReadUint32(source, atime);
        SSH::ReadUint32(source, mtime);
        a.accessTime = atime;
        a.modifyTime = mtime;
    }
    if (a.hasExtended)
        ReadExtended(source, a.extended);
}

// Counts an entry with empty strings and no attribute flag set: 9 bytes from version 4, 12 below.
uint32_t MinNameEntryBytes(uint32_t version)
{
    // filename length, long name length below 4, flags, type byte from 4
    return version >= 4 ? 4 + 4 + 1 : 4 + 4 + 4;
}

void DecodeNameEntry(CryptoPP::BufferedTransformation& source, RawNameEntry& entry, uint32_t version)
{
    entry.longnameSynthesised = version >= 4;
    SSH::ReadString(source, entry.filename);
    if (version < 4)
        SSH::ReadString(source, entry.longname);
    // The attributes must be decoded before the long name is built, because FormatListingLine
    // takes its columns from them.
    DecodeAttributes(source, entry.attrs, version);
    if (version >= 4)
        entry.longname = FormatListingLine(entry.attrs, entry.filename);
}

} // namespace SFTP
