// The ls-style long name of a directory entry, built for version 4 and later where the server
// sends none, and the file type read back from a server's long name below version 4.
#pragma once

#include "sftp/FileAttributes.h"

#include <string>

namespace SFTP {

// Type, permissions, link count 1, owner and group (or uid and gid), size, modification time in
// local time ("%b %d %H:%M" in the current year, else "%b %d  %Y"), and the wire file name.
std::string FormatListingLine(const FileAttributes& attributes, const std::string& filename);

// The entry's type when known, else the type its long name's first character gives.
uint8_t TypeFromLongName(const RawNameEntry& entry);

} // namespace SFTP
