// DnsNameConnectRule: a connect rule that matches the target by DNS name and port range.
// Ordered by its match parts alone: the name order of DnsNameRule, then the port range.
#pragma once

#include "ssh2/tallowin/model/ConnectInstructions.h"
#include "ssh2/tallowin/model/DnsNameRule.h"
#include "ssh2/tallowin/model/PortRangeRule.h"

class DnsNameConnectRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    DnsNameConnectRule() = default;
    DnsNameConnectRule(const DnsNameConnectRule& other);
    ~DnsNameConnectRule() override;

    // Failure word, then the name part, the port range (lowest port included) and the instructions,
    // taking each part's failure word after it.
    DnsNameConnectRule& operator=(const DnsNameConnectRule& other);

    void DescribeMembers(MemberMap& map) override;

    static int CompareSortOrder(const DnsNameConnectRule& a, const DnsNameConnectRule& b);

    // The name part (with its domain byte), the port range, the instructions.
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // The instructions, the name (a refused name adds no text), then the port range.
    bool IsValid(ErrorInfo& errors) const;

    DnsNameRule m_dnsNameRule;
    PortRangeRule m_portRangeRule{1};
    ConnectInstructions m_instr;

private:
    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* trail);
};
