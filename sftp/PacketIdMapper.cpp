/*
 * Pairs outgoing requests with their replies by id. GetId files a copy that shares its state with
 * the issuer's request, and GetEvent takes it out again, so an id can be answered once. FailAll,
 * which the destructor also runs, answers whatever is left so that its waiters wake up. m_lock
 * guards the map and nextId; FreeId expects its caller to hold it.
 */
#include "sftp/PacketIdMapper.h"

#include "foundation/TextConversion.h"
#include "sftp/SftpConstants.h"

namespace SFTP {

PacketIdMapper::Err::Err(const char* text) : TException(cpstring(text, cpstring::UpToZero, GetACP())) {}

PacketIdMapper::~PacketIdMapper()
{
    FailAll();
}

uint32_t PacketIdMapper::FreeId() const
{
    uint32_t id = nextId;
    // If nextId is 0xFFFFFFFF and still pending, ++id wraps to 0 and the search goes on from
    // there.
    for (uint64_t tries = 0; m_pending.count(id) != 0; ++tries, ++id)
        if (tries == 0xFFFFFFFF)
            throw Err("PacketIdMapper::GetId() failed: Unable to find unassigned packet ID.");
    return id;
}

uint32_t PacketIdMapper::NextId() const
{
    CriticalSection::Guard guard(m_lock);
    return FreeId();
}

uint32_t PacketIdMapper::GetId(const PendingRequest& request)
{
    CriticalSection::Guard guard(m_lock);
    const uint32_t id = FreeId();
    if (!m_pending.emplace(id, request).second)
        throw Err("PacketIdMapper::GetId() failed: Unable to insert new packet ID.");
    nextId = id + 1;
    return id;
}

PendingRequest PacketIdMapper::GetEvent(uint32_t id)
{
    CriticalSection::Guard guard(m_lock);
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        throw Err("PacketIdMapper::GetEvent() failed: Invalid packet ID supplied.");
    PendingRequest request = found->second;
    m_pending.erase(found);
    return request;
}

void PacketIdMapper::FailAll()
{
    CriticalSection::Guard guard(m_lock);
    for (auto& [id, request] : m_pending)
        request.SetReply(std::make_unique<StatusReply>(SftpStatus(FX_CONNECTION_LOST, widestring(), ascstring())));
    m_pending.clear();
}

void PacketIdMapper::SetNextId(uint32_t id)
{
    CriticalSection::Guard guard(m_lock);
    nextId = id;
}

} // namespace SFTP
