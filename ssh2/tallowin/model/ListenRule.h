// ListenRule: a rule on the interface and port that a client asks the server to listen on.
// Ordered like IP connect rules: masked interface descending, then the port range.
#pragma once

#include "ssh2/tallowin/model/IpRule.h"
#include "ssh2/tallowin/model/ListenInstructions.h"
#include "ssh2/tallowin/model/MatchRule.h"
#include "ssh2/tallowin/model/PortRangeRule.h"

#include <tuple>

class ListenRule : public MatchRule<ListenRule> {
public:
    ListenRule() = default;
    ListenRule(const ListenRule& other);
    ~ListenRule() override;

    // Failure word, then the IP part, the port range (lowest port included) and the instructions.
    ListenRule& operator=(const ListenRule& other);

    void DescribeMembers(MemberMap& map) override;

    // The accept rules, the IP part, then the port range.
    bool IsValid(ErrorInfo& errors) const;

    IpRule m_ipRule;
    PortRangeRule m_portRangeRule{0};
    ListenInstructions m_instr;

private:
    friend class MatchRule<ListenRule>;
    // The parts in member order, as the copy, the order and the coding take them.
    template <class Self>
    static auto Parts(Self& rule)
    {
        return std::tie(rule.m_ipRule, rule.m_portRangeRule, rule.m_instr);
    }
    static constexpr const char* EncodeTrail = "called from ListenRule::Encode()";
    static constexpr const char* DecodeTrail = "called from ListenRule::Decode()";
};
