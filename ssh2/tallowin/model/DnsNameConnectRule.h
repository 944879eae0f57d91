// DnsNameConnectRule: a connect rule that matches the target by DNS name and port range.
// Ordered by its match parts alone: the name order of DnsNameRule, then the port range.
#pragma once

#include "ssh2/tallowin/model/ConnectInstructions.h"
#include "ssh2/tallowin/model/DnsNameRule.h"
#include "ssh2/tallowin/model/MatchRule.h"
#include "ssh2/tallowin/model/PortRangeRule.h"

#include <tuple>

class DnsNameConnectRule : public MatchRule<DnsNameConnectRule> {
public:
    DnsNameConnectRule() = default;
    DnsNameConnectRule(const DnsNameConnectRule& other);
    ~DnsNameConnectRule() override;

    // Failure word, then the name part, the port range (lowest port included) and the instructions,
    // taking each part's failure word after it.
    DnsNameConnectRule& operator=(const DnsNameConnectRule& other);

    void DescribeMembers(MemberMap& map) override;

    // The instructions, the name (a refused name adds no text), then the port range.
    bool IsValid(ErrorInfo& errors) const;

    DnsNameRule m_dnsNameRule;
    PortRangeRule m_portRangeRule{1};
    ConnectInstructions m_instr;

private:
    friend class MatchRule<DnsNameConnectRule>;
    // The parts in member order, as the copy, the order and the coding take them.
    template <class Self>
    static auto Parts(Self& rule)
    {
        return std::tie(rule.m_dnsNameRule, rule.m_portRangeRule, rule.m_instr);
    }
    static constexpr const char* EncodeTrail = "called from DnsNameConnectRule::Encode()";
    static constexpr const char* DecodeTrail = "called from DnsNameConnectRule::Decode()";
};
