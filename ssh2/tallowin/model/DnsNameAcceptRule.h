// DnsNameAcceptRule: an accept rule that matches the names the origin address of a connection
// attempt resolves to. Ordered by the name order of DnsNameRule alone.
#pragma once

#include "ssh2/tallowin/model/AcceptInstructions.h"
#include "ssh2/tallowin/model/DnsNameRule.h"
#include "ssh2/tallowin/model/MatchRule.h"

#include <tuple>

class DnsNameAcceptRule : public MatchRule<DnsNameAcceptRule> {
public:
    DnsNameAcceptRule() = default;
    DnsNameAcceptRule(const DnsNameAcceptRule& other);
    ~DnsNameAcceptRule() override;

    // Failure word, then the name part and the instructions, taking each part's failure word.
    DnsNameAcceptRule& operator=(const DnsNameAcceptRule& other);

    void DescribeMembers(MemberMap& map) override;

    // The name check; a refused name adds no text.
    bool IsValid(ErrorInfo& errors) const;

    DnsNameRule m_dnsNameRule;
    AcceptInstructions m_instr;

private:
    friend class MatchRule<DnsNameAcceptRule>;
    // The parts in member order, as the copy, the order and the coding take them.
    template <class Self>
    static auto Parts(Self& rule)
    {
        return std::tie(rule.m_dnsNameRule, rule.m_instr);
    }
    static constexpr const char* EncodeTrail = "called from DnsNameAcceptRule::Encode()";
    static constexpr const char* DecodeTrail = "called from DnsNameAcceptRule::Decode()";
};
