// The map of outstanding requests by id: ids are handed out rising from 0, skipping ids still
// in use and wrapping at 0xFFFFFFFF; every entry is failed with status 7 when the session ends.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/Exceptions.h"
#include "sftp/PendingRequest.h"

#include <cstdint>
#include <map>

namespace SFTP {

class PacketIdMapper {
public:
    class Err : public TException {
    public:
        explicit Err(const char* text);
    };

    PacketIdMapper() = default;
    ~PacketIdMapper();
    PacketIdMapper(const PacketIdMapper&) = delete;
    PacketIdMapper& operator=(const PacketIdMapper&) = delete;

    // Registers a copy of the request under a free id and returns the id.
    uint32_t GetId(const PendingRequest& request);
    // The id GetId would hand out now.
    uint32_t NextId() const;
    // Removes and returns the request registered under the id; Err for an unknown id.
    PendingRequest GetEvent(uint32_t id);
    // Stores status 7 with empty texts into every registered request, in id order, and empties the map.
    void FailAll();

    // For tests: the id the next request tries first.
    void SetNextId(uint32_t id);

private:
    // The first id from nextId on that is not in use; Err when none is free. Under m_lock.
    uint32_t FreeId() const;

    mutable CriticalSection m_lock;
    std::map<uint32_t, PendingRequest> m_pending;
    uint32_t nextId = 0;
};

} // namespace SFTP
