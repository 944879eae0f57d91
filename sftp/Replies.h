// The reply records a pending request receives: one per reply type, each telling its SFTP type.
#pragma once

#include "DuDarLib/datavect.h"
#include "sftp/FileAttributes.h"
#include "sftp/SftpConstants.h"
#include "sftp/SftpStatus.h"

#include <string>
#include <vector>

namespace SFTP {

// Code holding a reply through this base asks Type() which record it has before reading the
// fields, and the virtual destructor lets it delete the record through the base.
class Reply {
public:
    virtual ~Reply() = default;
    virtual uint8_t Type() const = 0;
};

// May arrive in place of the record a request hoped for: ReadRemote looks for a status first and
// takes FX_EOF as the end of the file.
class StatusReply : public Reply {
public:
    explicit StatusReply(SftpStatus status) : status(std::move(status)) {}
    uint8_t Type() const override { return FXP_STATUS; }
    SftpStatus status;
};

// The handle is opaque bytes that may include NUL, so its length counts and it must go back
// unchanged.
class HandleReply : public Reply {
public:
    explicit HandleReply(std::string handle) : handle(std::move(handle)) {}
    uint8_t Type() const override { return FXP_HANDLE; }
    std::string handle;
};

class DataReply : public Reply {
public:
    uint8_t Type() const override { return FXP_DATA; }
    datavect<BYTE> data;
};

class NameReply : public Reply {
public:
    uint8_t Type() const override { return FXP_NAME; }
    std::vector<NameEntry> entries;
};

class AttrsReply : public Reply {
public:
    explicit AttrsReply(FileAttributes attributes) : attributes(std::move(attributes)) {}
    uint8_t Type() const override { return FXP_ATTRS; }
    FileAttributes attributes;
};

class ExtendedReply : public Reply {
public:
    uint8_t Type() const override { return FXP_EXTENDED_REPLY; }
    datavect<BYTE> data;
};

} // namespace SFTP
