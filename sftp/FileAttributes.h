// The SFTP attribute block in its two layouts (version 3 and below, version 4 and up), the
// record both map to, the entries of an SSH_FXP_NAME reply, and SFTP times as Windows file times.
// Decoders read from a source holding exactly the rest of one packet; running out of bytes throws
// SSH::CauseToDisconnect, and a count that the bytes left cannot hold throws it too, before
// anything is reserved for it.
#pragma once

#include "foundation/TextClasses.h"

#include <cryptopp/cryptlib.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SFTP {

struct Ace {
    uint32_t aceType = 0;
    uint32_t aceFlag = 0;
    uint32_t aceMask = 0;
    std::string who;
};

struct ExtendedAttribute {
    std::string type;
    std::string data; // raw bytes
};

// Each group has a presence flag; a new record has every flag false and type 5 (unknown).
struct FileAttributes {
    uint8_t type = 5;
    bool hasSize = false;
    uint64_t size = 0;
    bool hasUidGid = false; // version 3 and below
    uint32_t uid = 0;
    uint32_t gid = 0;
    bool hasOwnerGroup = false; // version 4 and up; wire bytes, not converted
    std::string owner;
    std::string group;
    bool hasPermissions = false;
    uint32_t permissions = 0; // POSIX mode bits with the format field 0xF000
    bool hasSubsecondTimes = false;
    bool hasAccessTime = false;
    uint64_t accessTime = 0; // seconds since 1970-01-01 UTC
    uint32_t accessTimeNs = 0;
    bool hasCreateTime = false; // version 4 only
    uint64_t createTime = 0;
    uint32_t createTimeNs = 0;
    bool hasModifyTime = false;
    uint64_t modifyTime = 0;
    uint32_t modifyTimeNs = 0;
    bool hasAcl = false; // version 4 only
    std::vector<Ace> acl;
    bool hasExtended = false;
    std::vector<ExtendedAttribute> extended;
};

// One entry as decoded from the wire.
struct RawNameEntry {
    std::string filename;
    std::string longname;
    FileAttributes attrs;
    bool longnameSynthesised = false; // version 4 and up: built by FormatListingLine
};

// One entry as the reply records and the engine's callers see it.
struct NameEntry {
    widestring filename;
    widestring longname;
    FileAttributes attrs;
};

void EncodeAttributes(CryptoPP::BufferedTransformation& sink, const FileAttributes& attributes, uint32_t version);
// Flags are all rewritten; fields whose flag is clear keep their earlier values.
void DecodeAttributes(CryptoPP::BufferedTransformation& source, FileAttributes& attributes, uint32_t version);
void DecodeNameEntry(CryptoPP::BufferedTransformation& source, RawNameEntry& entry, uint32_t version);
// The fewest bytes one name entry takes on the wire at this version.
uint32_t MinNameEntryBytes(uint32_t version);

// Times below version 4 are 32-bit: 0 for 0 and below, 0xFFFFFFFF above it.
uint32_t ClampTime32(int64_t seconds);
uint8_t TypeFromPermissions(uint32_t permissions);

// Always succeeds for the 32-bit seconds the conversion takes; milliseconds are kept.
bool SftpTimeToFileTime(FILETIME& fileTime, uint64_t seconds, uint32_t nanoseconds);
// False for a file time before 1970; the nanoseconds keep millisecond precision.
bool FileTimeToSftpTime(uint64_t& seconds, uint32_t& nanoseconds, const FILETIME& fileTime);

} // namespace SFTP
