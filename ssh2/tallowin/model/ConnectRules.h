// ConnectRules: the connect rules of a group: IP rules (one open rule by default) and DNS-name
// rules (none). AccountConnectRules is an account's form: the same members and stored form, both
// lists empty by default. Every rule these lists make links its proxy profile to the profile list.
#pragma once

#include "ssh2/tallowin/model/DnsNameConnectRule.h"
#include "ssh2/tallowin/model/IpConnectRule.h"
#include "ssh2/tallowin/model/RuleList.h"

class ConnectRules : public MemberMapEvaluator, public virtual AllocFailure {
public:
    // The group form.
    ConnectRules();
    ConnectRules(const ConnectRules& other);
    ~ConnectRules() override;

    // The failure word convention, then both lists by deep copy, taking each list's af_.
    ConnectRules& operator=(const ConnectRules& other);

    void DescribeMembers(MemberMap& map) override;

    // The IP list, then the DNS-name list, each with the rule-list framing.
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);

    RuleList<IpConnectRule> m_ipRules;
    RuleList<DnsNameConnectRule> m_dnsNameRules;

protected:
    struct WithoutFactories {};
    // Both lists without factories; the derived form installs its own.
    explicit ConnectRules(WithoutFactories);

private:
    // The group form's factories (an open IP rule as the default entry, profiled DNS-name rules),
    // then the defaults.
    void InstallRuleFactories();

    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* ipTrail, const char* dnsTrail);
};

class AccountConnectRules : public ConnectRules {
public:
    AccountConnectRules();
    AccountConnectRules(const AccountConnectRules& other);
    ~AccountConnectRules() override;

    AccountConnectRules& operator=(const AccountConnectRules& other) = default;

private:
    // The account form's factories (profiled IP and DNS-name rules, no default entry), then the
    // defaults.
    void InstallRuleFactories();
};
