#include "sftp/PendingRequest.h"

namespace SFTP {

PendingRequest::PendingRequest() : m_state(std::make_shared<State>()) {}

void PendingRequest::SetReply(std::unique_ptr<Reply> reply)
{
    {
        CriticalSection::Guard guard(m_state->lock);
        m_state->reply = std::move(reply);
    }
    // Set once the lock is left: the woken waiter takes it at once to read the record.
    m_state->replyEvent.Set(true);
}

bool PendingRequest::Abandon()
{
    CriticalSection::Guard guard(m_state->lock);
    m_state->abandoned = true;
    return !(m_state->reply && m_state->reply->Type() == FXP_HANDLE);
}

bool PendingRequest::IsAbandoned() const
{
    CriticalSection::Guard guard(m_state->lock);
    return m_state->abandoned;
}

uint8_t PendingRequest::ReplyType() const
{
    CriticalSection::Guard guard(m_state->lock);
    return m_state->reply ? m_state->reply->Type() : 0;
}

} // namespace SFTP
