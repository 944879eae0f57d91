// IpConnectRule: a connect rule that matches the target by IPv4 address and port range.
// Ordered by its match parts alone: masked address descending, then the port range.
#pragma once

#include "ssh2/tallowin/model/ConnectInstructions.h"
#include "ssh2/tallowin/model/IpRule.h"
#include "ssh2/tallowin/model/MatchRule.h"
#include "ssh2/tallowin/model/PortRangeRule.h"

#include <tuple>

class IpConnectRule : public MatchRule<IpConnectRule> {
public:
    IpConnectRule() = default;
    IpConnectRule(const IpConnectRule& other);
    ~IpConnectRule() override;

    // Failure word, then the IP part, the port range (lowest port included) and the instructions,
    // taking each part's failure word after it.
    IpConnectRule& operator=(const IpConnectRule& other);

    void DescribeMembers(MemberMap& map) override;

    // The instructions, the IP part, then the port range.
    bool IsValid(ErrorInfo& errors) const;

    IpRule m_ipRule;
    PortRangeRule m_portRangeRule{1};
    ConnectInstructions m_instr;

private:
    friend class MatchRule<IpConnectRule>;
    // The parts in member order, as the copy, the order and the coding take them.
    template <class Self>
    static auto Parts(Self& rule)
    {
        return std::tie(rule.m_ipRule, rule.m_portRangeRule, rule.m_instr);
    }
    static constexpr const char* EncodeTrail = "called from IpConnectRule::Encode()";
    static constexpr const char* DecodeTrail = "called from IpConnectRule::Decode()";
};
