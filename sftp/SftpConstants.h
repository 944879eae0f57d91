// Numbers of the SFTP protocol as the client speaks it: packet types, open flags, attribute
// flags, status codes, and the limits the client holds the server to.
#pragma once

#include <cstdint>

namespace SFTP {

// Packet types.
enum PacketType : uint8_t {
    FXP_INIT = 1,
    FXP_VERSION = 2,
    FXP_OPEN = 3,
    FXP_CLOSE = 4,
    FXP_READ = 5,
    FXP_WRITE = 6,
    FXP_LSTAT = 7,
    FXP_FSTAT = 8,
    FXP_SETSTAT = 9,
    FXP_FSETSTAT = 10,
    FXP_OPENDIR = 11,
    FXP_READDIR = 12,
    FXP_REMOVE = 13,
    FXP_MKDIR = 14,
    FXP_RMDIR = 15,
    FXP_REALPATH = 16,
    FXP_STAT = 17,
    FXP_RENAME = 18,
    FXP_READLINK = 19,
    FXP_SYMLINK = 20,
    FXP_STATUS = 101,
    FXP_HANDLE = 102,
    FXP_DATA = 103,
    FXP_NAME = 104,
    FXP_ATTRS = 105,
    FXP_EXTENDED = 200,
    FXP_EXTENDED_REPLY = 201,
};

// Open flags (pflags).
inline constexpr uint32_t FXF_READ = 0x01;
inline constexpr uint32_t FXF_WRITE = 0x02;
inline constexpr uint32_t FXF_APPEND = 0x04;
inline constexpr uint32_t FXF_CREAT = 0x08;
inline constexpr uint32_t FXF_TRUNC = 0x10;
inline constexpr uint32_t FXF_EXCL = 0x20;
inline constexpr uint32_t FXF_TEXT = 0x40;

// Attribute flags; the two columns share bits 0x01, 0x04 and 0x80000000.
inline constexpr uint32_t ATTR_SIZE = 0x00000001;
inline constexpr uint32_t ATTR_UIDGID = 0x00000002;      // version 3 and below
inline constexpr uint32_t ATTR_PERMISSIONS = 0x00000004;
inline constexpr uint32_t ATTR_ACMODTIME = 0x00000008;   // version 3 and below
inline constexpr uint32_t ATTR_ACCESSTIME = 0x00000008;  // version 4 and up
inline constexpr uint32_t ATTR_CREATETIME = 0x00000010;
inline constexpr uint32_t ATTR_MODIFYTIME = 0x00000020;
inline constexpr uint32_t ATTR_ACL = 0x00000040;
inline constexpr uint32_t ATTR_OWNERGROUP = 0x00000080;
inline constexpr uint32_t ATTR_SUBSECOND_TIMES = 0x00000100;
inline constexpr uint32_t ATTR_EXTENDED = 0x80000000;

// File types (version 4 type byte; below 4 derived from the permissions or the long name).
enum FileType : uint8_t {
    TYPE_REGULAR = 1,
    TYPE_DIRECTORY = 2,
    TYPE_SYMLINK = 3,
    TYPE_SPECIAL = 4,
    TYPE_UNKNOWN = 5,
};

// Status codes; the last is the client's own.
enum StatusCode : uint32_t {
    FX_OK = 0,
    FX_EOF = 1,
    FX_NO_SUCH_FILE = 2,
    FX_PERMISSION_DENIED = 3,
    FX_FAILURE = 4,
    FX_BAD_MESSAGE = 5,
    FX_NO_CONNECTION = 6,
    FX_CONNECTION_LOST = 7,
    FX_OP_UNSUPPORTED = 8,
    FX_INVALID_HANDLE = 9,
    FX_NO_SUCH_PATH = 10,
    FX_FILE_ALREADY_EXISTS = 11,
    FX_WRITE_PROTECT = 12,
};
inline constexpr uint32_t StatusTimeout = 0x0B17F15F;

// The version the client asks for, and the largest packet it accepts from the server: a READ of
// the largest block with room to spare for the fields around it.
inline constexpr uint32_t HighestVersion = 4;
inline constexpr uint32_t MaxPacketLength = 256 * 1024 + 1024;

} // namespace SFTP
