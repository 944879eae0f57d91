// AcceptRules: the IP-address and DNS-name accept rules of one rule set; the IP rules are tested
// first. HostAcceptRules is the form whose IP rules come from the open accept-rule variant, with
// one such rule (any address, accepted) as the default: the access section's host rules and the
// accept rules of server-to-client forwarding rules.
#pragma once

#include "ssh2/tallowin/model/DnsNameAcceptRule.h"
#include "ssh2/tallowin/model/IpAcceptRule.h"
#include "ssh2/tallowin/model/RuleList.h"

class AcceptRules : public MemberMapEvaluator, public virtual AllocFailure {
public:
    // Both lists empty, without factories.
    AcceptRules() = default;
    AcceptRules(const AcceptRules& other);
    ~AcceptRules() override;

    // The failure word convention, then both lists by deep copy (ids kept), taking each list's af_.
    AcceptRules& operator=(const AcceptRules& other);

    void DescribeMembers(MemberMap& map) override;

    // The IP list, then the DNS-name list, each with the rule-list framing; a failed IP list
    // leaves the DNS-name list unwritten (unread, keeping its entries).
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // Every IP rule's IpRule, then every DNS-name rule's name (which adds no text).
    bool IsValid(ErrorInfo& errors) const;

    RuleList<IpAcceptRule> m_ipRules;
    RuleList<DnsNameAcceptRule> m_dnsNameRules;

private:
    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* ipTrail, const char* dnsTrail);
};

class HostAcceptRules : public AcceptRules {
public:
    // Installs the IP rule factory and the default entry, then resets to defaults: one IP rule.
    HostAcceptRules();
    HostAcceptRules(const HostAcceptRules& other);
    ~HostAcceptRules() override;

    // Takes the source's failure word, overwriting its own, then assigns as AcceptRules does.
    HostAcceptRules& operator=(const HostAcceptRules& other);

private:
    void InstallIpRuleFactory();
};
