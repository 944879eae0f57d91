// IpConnectRule: a connect rule that matches the target by IPv4 address and port range.
// Ordered by its match parts alone: masked address descending, then the port range.
#pragma once

#include "ssh2/tallowin/model/ConnectInstructions.h"
#include "ssh2/tallowin/model/IpRule.h"
#include "ssh2/tallowin/model/PortRangeRule.h"

class IpConnectRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    IpConnectRule() = default;
    IpConnectRule(const IpConnectRule& other);
    ~IpConnectRule() override;

    // Failure word, then the IP part, the port range (lowest port included) and the instructions,
    // taking each part's failure word after it.
    IpConnectRule& operator=(const IpConnectRule& other);

    void DescribeMembers(MemberMap& map) override;

    static int CompareSortOrder(const IpConnectRule& a, const IpConnectRule& b);

    // The IP part, the port range, the instructions.
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // The instructions, the IP part, then the port range.
    bool IsValid(ErrorInfo& errors) const;

    IpRule m_ipRule;
    PortRangeRule m_portRangeRule{1};
    ConnectInstructions m_instr;

private:
    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* trail);
};
