// The request packets, laid out by the session's version and queued whole.
#include "sftp/DravoManager.h"

#include "sftp/SftpConstants.h"
#include "ssh2/sshlib/Wire.h"

namespace SFTP {

namespace {

// A packet begun with its type and id.
CryptoPP::ByteQueue Begin(uint8_t type, uint32_t id)
{
    // Type byte first, then the id that the reply will repeat. SendInit does without this helper
    // because an INIT packet has the version where other requests have the id.
    CryptoPP::ByteQueue packet;
    SSH::WriteByte(packet, type);
    SSH::WriteUint32(packet, id);
    return packet;
}

} // namespace

bool DravoManager::SendInit(uint32_t version)
{
    CryptoPP::ByteQueue packet;
    SSH::WriteByte(packet, FXP_INIT);
    SSH::WriteUint32(packet, version);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendOpen(uint32_t id, const std::string& filename, uint32_t pflags, const FileAttributes& attrs)
{
    // Read once, so the flag filter and the attribute layout follow the same version. Below
    // version 4 there is no text flag: FXF_READ | FXF_TEXT goes out as plain FXF_READ at version
    // 3.
    const uint32_t version = requestedVersion;
    CryptoPP::ByteQueue packet = Begin(FXP_OPEN, id);
    SSH::WriteString(packet, filename);
    SSH::WriteUint32(packet, version < 4 ? pflags & ~FXF_TEXT : pflags);
    EncodeAttributes(packet, attrs, version);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendClose(uint32_t id, const std::string& handle)
{
    CryptoPP::ByteQueue packet = Begin(FXP_CLOSE, id);
    SSH::WriteString(packet, handle);
    QueuePacket(packet);
    return true;
}

// The length is an upper limit. The server may answer with fewer bytes, so the caller must
// continue from what arrived, as ReadRemote does.
bool DravoManager::SendRead(uint32_t id, const std::string& handle, uint64_t offset, uint32_t length)
{
    CryptoPP::ByteQueue packet = Begin(FXP_READ, id);
    SSH::WriteString(packet, handle);
    SSH::WriteUint64(packet, offset);
    SSH::WriteUint32(packet, length);
    QueuePacket(packet);
    return true;
}

// Everything of a WRITE packet up to the data. The last field is the length prefix of the data
// string, so exactly that many bytes must follow. With a 4-byte handle this comes to 25 bytes: 1
// type, 4 id, 4 + 4 handle, 8 offset, 4 length.
CryptoPP::ByteQueue DravoManager::WriteRequestFields(uint32_t id, const std::string& handle, uint64_t offset,
                                                     uint32_t length)
{
    CryptoPP::ByteQueue packet = Begin(FXP_WRITE, id);
    SSH::WriteString(packet, handle);
    SSH::WriteUint64(packet, offset);
    SSH::WriteUint32(packet, length);
    return packet;
}

bool DravoManager::SendWrite(uint32_t id, const std::string& handle, uint64_t offset, const BYTE* data,
                             uint32_t length)
{
    CryptoPP::ByteQueue packet = WriteRequestFields(id, handle, offset, length);
    // The data goes to the queue beside the fields instead of being written into the packet first;
    // the same length serves both, which keeps the prefix and the payload in step.
    QueuePacket(packet, data, length);
    return true;
}

bool DravoManager::SendRemove(uint32_t id, const std::string& filename)
{
    CryptoPP::ByteQueue packet = Begin(FXP_REMOVE, id);
    SSH::WriteString(packet, filename);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendRename(uint32_t id, const std::string& oldPath, const std::string& newPath)
{
    // Tested before anything is built, so on false nothing is queued and no reply will ever come
    // for this id; the caller must not wait for one.
    if (requestedVersion < 2)
        return false;
    CryptoPP::ByteQueue packet = Begin(FXP_RENAME, id);
    SSH::WriteString(packet, oldPath);
    SSH::WriteString(packet, newPath);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendMkdir(uint32_t id, const std::string& path, const FileAttributes& attrs)
{
    CryptoPP::ByteQueue packet = Begin(FXP_MKDIR, id);
    SSH::WriteString(packet, path);
    EncodeAttributes(packet, attrs, requestedVersion);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendRmdir(uint32_t id, const std::string& path)
{
    CryptoPP::ByteQueue packet = Begin(FXP_RMDIR, id);
    SSH::WriteString(packet, path);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendOpendir(uint32_t id, const std::string& path)
{
    CryptoPP::ByteQueue packet = Begin(FXP_OPENDIR, id);
    SSH::WriteString(packet, path);
    QueuePacket(packet);
    return true;
}

// One READDIR brings one batch of names. The caller repeats it with the same handle until a status
// of FX_EOF ends the directory.
bool DravoManager::SendReaddir(uint32_t id, const std::string& handle)
{
    CryptoPP::ByteQueue packet = Begin(FXP_READDIR, id);
    SSH::WriteString(packet, handle);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendStat(uint32_t id, const std::string& path, uint32_t flags)
{
    CryptoPP::ByteQueue packet = Begin(FXP_STAT, id);
    SSH::WriteString(packet, path);
    // Below version 4 the packet ends after the path and the flags argument has no effect. From
    // version 4, size | ATTR_UIDGID is sent as size | ATTR_OWNERGROUP, while flags without the
    // uid/gid bit pass unchanged.
    if (requestedVersion >= 4)
        SSH::WriteUint32(packet, (flags & ATTR_UIDGID) ? (flags & ~ATTR_UIDGID) | ATTR_OWNERGROUP : flags);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendLstat(uint32_t id, const std::string& path, uint32_t flags)
{
    CryptoPP::ByteQueue packet = Begin(FXP_LSTAT, id);
    SSH::WriteString(packet, path);
    // With the uid/gid bit cleared and nothing put in its place, a caller that wants the owner and
    // group here must pass ATTR_OWNERGROUP itself.
    if (requestedVersion >= 4)
        SSH::WriteUint32(packet, flags & ~ATTR_UIDGID);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendFstat(uint32_t id, const std::string& handle, uint32_t flags)
{
    CryptoPP::ByteQueue packet = Begin(FXP_FSTAT, id);
    SSH::WriteString(packet, handle);
    if (requestedVersion >= 4)
        SSH::WriteUint32(packet, flags & ~ATTR_UIDGID);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendSetstat(uint32_t id, const std::string& path, const FileAttributes& attrs)
{
    CryptoPP::ByteQueue packet = Begin(FXP_SETSTAT, id);
    SSH::WriteString(packet, path);
    // The attribute block differs between protocol versions, so it must be encoded with the
    // session's version, as in the other requests that carry attributes.
    EncodeAttributes(packet, attrs, requestedVersion);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendFsetstat(uint32_t id, const std::string& handle, const FileAttributes& attrs)
{
    CryptoPP::ByteQueue packet = Begin(FXP_FSETSTAT, id);
    SSH::WriteString(packet, handle);
    EncodeAttributes(packet, attrs, requestedVersion);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendReadlink(uint32_t id, const std::string& path)
{
    if (requestedVersion < 3)
        return false;
    CryptoPP::ByteQueue packet = Begin(FXP_READLINK, id);
    SSH::WriteString(packet, path);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendSymlink(uint32_t id, const std::string& linkPath, const std::string& targetPath)
{
    if (requestedVersion < 3)
        return false;
    CryptoPP::ByteQueue packet = Begin(FXP_SYMLINK, id);
    // For link "a" to target "b", an OpenSSH server is sent "b", "a" and others "a", "b". In the
    // wrong order the server would try to create the link at the target's path.
    SSH::WriteString(packet, isOpenSsh ? targetPath : linkPath);
    SSH::WriteString(packet, isOpenSsh ? linkPath : targetPath);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendRealpath(uint32_t id, const std::string& path)
{
    CryptoPP::ByteQueue packet = Begin(FXP_REALPATH, id);
    SSH::WriteString(packet, path);
    QueuePacket(packet);
    return true;
}

bool DravoManager::SendExtended(uint32_t id, const std::string& request, const std::string& data)
{
    if (requestedVersion < 3)
        return false;
    CryptoPP::ByteQueue packet = Begin(FXP_EXTENDED, id);
    SSH::WriteString(packet, request);
    // No length prefix is written for the data, since its layout belongs to the extension. The
    // caller must encode the fields beforehand, including the length prefix of any string among
    // them.
    SSH::WriteRaw(packet, reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size());
    QueuePacket(packet);
    return true;
}

} // namespace SFTP
