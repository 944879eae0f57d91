// SrvSideS2CRule: a server-to-client forwarding that the server sets up for a session: the server
// listens on an interface and port of its machine, accepts the connections its accept rules
// allow, and has the client connect each to the target host and port. Ordered like the
// client-to-server rules, by listening interface, then port.
#pragma once

#include "ssh2/tallowin/model/AcceptRules.h"
#include "ssh2/tallowin/model/SrvSideC2SRule.h"

class SrvSideS2CRule : public MemberMapEvaluator, public ForwardingPoints {
public:
    // The defaults, with one open accept rule.
    SrvSideS2CRule();
    SrvSideS2CRule(const SrvSideS2CRule& other);
    ~SrvSideS2CRule() override;

    // The four plain fields, then the accept rules by HostAcceptRules' assignment.
    SrvSideS2CRule& operator=(const SrvSideS2CRule& other);

    void DescribeMembers(MemberMap& map) override;

    DWORD Encode(EncodeContext& context) const;
    // Values are not range-tested here; the accept rules are replaced by the stored ones.
    DWORD Decode(DecodeContext& context);
    // Listen port, target port, then the accept rules; an empty target host is allowed.
    bool IsValid(ErrorInfo& errors) const;

    HostAcceptRules m_acceptRules;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
