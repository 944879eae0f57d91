// Receiver of the transport's optional diagnostic lines. Callers ask whether a kind of line is
// wanted before they build it.
#pragma once

#include <string>

namespace SSH {

enum class TraceKind {
    KeyExchange,  // negotiation and the peer's guessed key-exchange packet
    MessageQueue, // messages held back during a re-exchange
    Service,      // service requests
    Packets,      // packet handling
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual bool WantsTrace(TraceKind kind) const = 0;
    virtual void WriteTrace(const std::string& line) = 0;
};

} // namespace SSH
