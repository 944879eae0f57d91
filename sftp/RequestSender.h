// The packet senders: each lays out one request packet by the session's version and queues it.
// Paths and handles are wire bytes. Senders with a version condition send nothing and return
// false when the version cannot carry the request.
#pragma once

#include "DuDarLib/datavect.h"
#include "sftp/FileAttributes.h"

#include <cstdint>
#include <string>

namespace SFTP {

class RequestSender {
public:
    virtual ~RequestSender() = default;

    virtual bool SendInit(uint32_t version) = 0;
    virtual bool SendOpen(uint32_t id, const std::string& filename, uint32_t pflags, const FileAttributes& attrs) = 0;
    virtual bool SendClose(uint32_t id, const std::string& handle) = 0;
    virtual bool SendRead(uint32_t id, const std::string& handle, uint64_t offset, uint32_t length) = 0;
    // data: length bytes, copied before the call returns.
    virtual bool SendWrite(uint32_t id, const std::string& handle, uint64_t offset, const BYTE* data, uint32_t length) = 0;
    virtual bool SendRemove(uint32_t id, const std::string& filename) = 0;
    // Version 2 and up.
    virtual bool SendRename(uint32_t id, const std::string& oldPath, const std::string& newPath) = 0;
    virtual bool SendMkdir(uint32_t id, const std::string& path, const FileAttributes& attrs) = 0;
    virtual bool SendRmdir(uint32_t id, const std::string& path) = 0;
    virtual bool SendOpendir(uint32_t id, const std::string& path) = 0;
    virtual bool SendReaddir(uint32_t id, const std::string& handle) = 0;
    // From version 4 a flags word follows; STAT turns the uid/gid bit into the owner/group bit,
    // LSTAT and FSTAT only clear it.
    virtual bool SendStat(uint32_t id, const std::string& path, uint32_t flags) = 0;
    virtual bool SendLstat(uint32_t id, const std::string& path, uint32_t flags) = 0;
    virtual bool SendFstat(uint32_t id, const std::string& handle, uint32_t flags) = 0;
    virtual bool SendSetstat(uint32_t id, const std::string& path, const FileAttributes& attrs) = 0;
    virtual bool SendFsetstat(uint32_t id, const std::string& handle, const FileAttributes& attrs) = 0;
    // Version 3 and up.
    virtual bool SendReadlink(uint32_t id, const std::string& path) = 0;
    // Version 3 and up; the two paths go in the other order to an OpenSSH server.
    virtual bool SendSymlink(uint32_t id, const std::string& linkPath, const std::string& targetPath) = 0;
    virtual bool SendRealpath(uint32_t id, const std::string& path) = 0;
    // Version 3 and up; the data follows the name as raw bytes.
    virtual bool SendExtended(uint32_t id, const std::string& request, const std::string& data) = 0;
};

} // namespace SFTP
