// IpAcceptRule: an accept rule that matches the origin of a connection attempt by IPv4 address.
// Ordered by the masked address alone, descending.
#pragma once

#include "ssh2/tallowin/model/AcceptInstructions.h"
#include "ssh2/tallowin/model/IpRule.h"
#include "ssh2/tallowin/model/MatchRule.h"

#include <tuple>

class IpAcceptRule : public MatchRule<IpAcceptRule> {
public:
    IpAcceptRule() = default;
    IpAcceptRule(const IpAcceptRule& other);
    ~IpAcceptRule() override;

    // Failure word, then the IP part and the instructions, taking each part's failure word.
    IpAcceptRule& operator=(const IpAcceptRule& other);

    void DescribeMembers(MemberMap& map) override;

    // The IP part's test.
    bool IsValid(ErrorInfo& errors) const;

    IpRule m_ipRule;
    AcceptInstructions m_instr;

private:
    friend class MatchRule<IpAcceptRule>;
    // The parts in member order, as the copy, the order and the coding take them.
    template <class Self>
    static auto Parts(Self& rule)
    {
        return std::tie(rule.m_ipRule, rule.m_instr);
    }
    static constexpr const char* EncodeTrail = "called from IpAcceptRule::Encode()";
    static constexpr const char* DecodeTrail = "called from IpAcceptRule::Decode()";
};
