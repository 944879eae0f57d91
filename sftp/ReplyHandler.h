// The receivers of the decoded replies, called on the main thread in the order the packets came.
#pragma once

#include "DuDarLib/datavect.h"
#include "sftp/FileAttributes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SFTP {

using ExtensionPairs = std::vector<std::pair<std::string, std::string>>;

class ReplyHandler {
public:
    virtual ~ReplyHandler() = default;

    virtual void OnVersion(uint32_t version, const ExtensionPairs& extensions) = 0;
    virtual void OnStatus(uint32_t id, uint32_t code, const std::string& message, const std::string& language) = 0;
    virtual void OnHandle(uint32_t id, const std::string& handle) = 0;
    // data: length bytes, valid during the call only.
    virtual void OnData(uint32_t id, const BYTE* data, uint32_t length) = 0;
    virtual void OnName(uint32_t id, std::vector<RawNameEntry>& entries) = 0;
    virtual void OnAttrs(uint32_t id, const FileAttributes& attributes) = 0;
    virtual void OnExtendedReply(uint32_t id, datavect<BYTE>& data) = 0;
};

} // namespace SFTP
