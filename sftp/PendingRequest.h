// A request waiting for its reply: a small shared handle whose copies share one state (the reply
// event, the request type, the stored reply and the abandoned mark). The issuing thread, the id
// map and the waiter each hold a copy; the state goes with the last one.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/KvLibEvent.h"
#include "sftp/Replies.h"

#include <memory>

namespace SFTP {

class PendingRequest {
public:
    PendingRequest();

    // Stores the record, replacing one stored before, and sets the reply event.
    void SetReply(std::unique_ptr<Reply> reply);
    // Marks the waiter as gone; false when a handle has already arrived (the caller closes it).
    bool Abandon();
    bool IsAbandoned() const;

    // Manual reset, set once a record is stored.
    HANDLE ReplyEvent() const { return m_state->replyEvent.Get(); }
    // The same handle, for the interpreter's wait on a single request.
    HANDLE EventHandle() const { return ReplyEvent(); }
    // The stored record; read only after the reply event is set. Null before.
    const Reply* GetReply() const { return m_state->reply.get(); }
    // The stored record's type, 0 when there is none.
    uint8_t ReplyType() const;
    uint8_t RequestType() const { return m_state->requestType; }
    void SetRequestType(uint8_t type) { m_state->requestType = type; }
    // The request's own lock, which keeps the abandoned mark and the stored record together.
    CriticalSection& Lock() const { return m_state->lock; }

    // Typed views of the stored record; null when it is of another type.
    const StatusReply* Status() const { return dynamic_cast<const StatusReply*>(GetReply()); }
    const HandleReply* Handle() const { return dynamic_cast<const HandleReply*>(GetReply()); }
    const DataReply* Data() const { return dynamic_cast<const DataReply*>(GetReply()); }
    const NameReply* Name() const { return dynamic_cast<const NameReply*>(GetReply()); }
    const AttrsReply* Attrs() const { return dynamic_cast<const AttrsReply*>(GetReply()); }
    // The status of a STATUS record, else null.
    const SftpStatus* ReplyStatus() const
    {
        const StatusReply* reply = Status();
        return reply ? &reply->status : nullptr;
    }

private:
    struct State {
        mutable CriticalSection lock;
        KvLib::Event replyEvent{false, true};
        uint8_t requestType = 0;
        std::unique_ptr<Reply> reply;
        bool abandoned = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace SFTP
