/*
 * Builds a directory line in the style of ls -l from decoded attributes and, in the other
 * direction, reads a file type from the first letter of such a line. FormatListingLine joins the
 * texts of the permission and date helpers with fixed-width columns, and absent attributes are
 * replaced by fillers of equal width so that the columns stay aligned.
 */
#include "sftp/ListingLine.h"

#include "sftp/SftpConstants.h"

#include <ctime>
#include <iomanip>
#include <mutex>
#include <optional>
#include <sstream>

namespace SFTP {

namespace {

// The C run time's broken-down local time lives in one static record.
std::optional<std::tm> LocalTime(time_t value)
{
    static std::mutex lock;
    // The record is copied into the return value while the lock is held; another call here would
    // overwrite it.
    std::lock_guard<std::mutex> guard(lock);
    const std::tm* broken = std::localtime(&value);
    if (broken == nullptr)
        return std::nullopt;
    return *broken;
}

char Right(uint32_t mode, uint32_t bit, char letter)
{
    return (mode & bit) ? letter : '-';
}

// The execute position: x or -, or the special bit's letter in lower case (executable) or upper.
char Execute(uint32_t mode, uint32_t executeBit, uint32_t specialBit, char special)
{
    // Mode 0x9ED has both 0x800 and 0x40, giving s; 0x9AD lacks 0x40 and gives S.
    if (mode & specialBit)
        return (mode & executeBit) ? special : static_cast<char>(special - 'a' + 'A');
    return Right(mode, executeBit, 'x');
}

std::string PermissionText(const FileAttributes& a)
{
    if (!a.hasPermissions)
        return "---------";
    const uint32_t m = a.permissions;
    // For example, 0x1A4 gives rw-r--r--.
    return {Right(m, 0x100, 'r'), Right(m, 0x80, 'w'), Execute(m, 0x40, 0x800, 's'),
            Right(m, 0x20, 'r'),  Right(m, 0x10, 'w'), Execute(m, 0x08, 0x400, 's'),
            Right(m, 0x04, 'r'),  Right(m, 0x02, 'w'), Execute(m, 0x01, 0x200, 't')};
}

std::string DateText(const FileAttributes& a)
{
    const std::string blank(12, ' ');
    if (!a.hasModifyTime)
        return blank;
    const std::optional<std::tm> file = LocalTime(static_cast<time_t>(a.modifyTime & 0xFFFFFFFF));
    const std::optional<std::tm> now = LocalTime(std::time(nullptr));
    if (!file || !now)
        return blank;
    char buffer[20];
    // With three-letter month names both forms are 12 characters long, like the blank text: "Jan
    // 05 12:30" and "Jan 05  2024".
    const char* format = now->tm_year == file->tm_year ? "%b %d %H:%M" : "%b %d  %Y";
    if (std::strftime(buffer, sizeof buffer, format, &*file) == 0)
        return blank;
    std::string text(buffer);
    // Index 4 is the tens digit of the day, so "Jan 05" becomes "Jan  5".
    if (text.size() > 4 && text[4] == '0')
        text[4] = ' ';
    return text;
}

} // namespace

std::string FormatListingLine(const FileAttributes& a, const std::string& filename)
{
    std::ostringstream line;
    line << (a.type == TYPE_DIRECTORY ? 'd' : a.type == TYPE_SYMLINK ? 'l' : '-');
    line << PermissionText(a) << "   1 ";
    // A width applies to the next output only and is therefore repeated; longer names are not cut
    // and push the rest to the right.
    if (a.hasOwnerGroup)
        line << std::setw(8) << a.owner << ' ' << std::setw(8) << a.group;
    else if (a.hasUidGid)
        line << std::setw(8) << a.uid << ' ' << std::setw(8) << a.gid;
    else
        line << "no-user  no-group";
    line << ' ';
    if (a.hasSize)
        line << std::setw(8) << a.size;
    else
        line << std::string(8, ' ');
    line << ' ' << DateText(a) << ' ' << filename;
    return line.str();
}

uint8_t TypeFromLongName(const RawNameEntry& entry)
{
    // A type already decoded takes precedence; the letter is consulted only for an unknown one.
    if (entry.attrs.type != TYPE_UNKNOWN)
        return entry.attrs.type;
    if (entry.longname.empty())
        return TYPE_UNKNOWN;
    switch (entry.longname[0]) {
    case '-':
        return TYPE_REGULAR;
    case 'd':
        return TYPE_DIRECTORY;
    case 'l':
        return TYPE_SYMLINK;
    case 'b':
    case 'c':
    case 'p':
    case 's':
        return TYPE_SPECIAL;
    default:
        return TYPE_UNKNOWN;
    }
}

} // namespace SFTP
