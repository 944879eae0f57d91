// The entry variants that the rule and profile lists make through their entry factories. A
// variant adds no data: its constructor's AdjustMembers changes defaults (and the proxy profile's
// value list and help) in its own member descriptions or, through their description adjustments,
// in those of its parts, and ends by taking those defaults. Each Create takes a source record
// to copy, or null for a default record, and returns null when memory runs out.
#pragma once

#include "ssh2/tallowin/model/DnsNameConnectRule.h"
#include "ssh2/tallowin/model/IpAcceptRule.h"
#include "ssh2/tallowin/model/IpConnectRule.h"
#include "ssh2/tallowin/model/ListenRule.h"
#include "ssh2/tallowin/model/ProxyProfile.h"

// The proxy profile member of instructions: default "Default", offered values the names of the
// root's proxy profiles. Before the instructions' member map is first described.
void LinkProxyProfile(ConnectInstructions& instructions);

// Any origin address, connection allowed.
class OpenIpAcceptRule : public IpAcceptRule {
public:
    OpenIpAcceptRule();
    ~OpenIpAcceptRule() override;
    static IpAcceptRule* Create(const IpAcceptRule* source);

private:
    void AdjustMembers();
};

// An account's IP connect rule: refused by default, the proxy profile linked.
class ProfiledIpConnectRule : public IpConnectRule {
public:
    ProfiledIpConnectRule();
    ~ProfiledIpConnectRule() override;
    static IpConnectRule* Create(const IpConnectRule* source);

private:
    void AdjustMembers();
};

// A DNS-name connect rule of groups and accounts: refused by default, the proxy profile linked.
class ProfiledDnsNameConnectRule : public DnsNameConnectRule {
public:
    ProfiledDnsNameConnectRule();
    ~ProfiledDnsNameConnectRule() override;
    static DnsNameConnectRule* Create(const DnsNameConnectRule* source);

private:
    void AdjustMembers();
};

// A group's IP connect rule: any address, ports 1 to 65535, allowed, the proxy profile linked.
class OpenIpConnectRule : public IpConnectRule {
public:
    OpenIpConnectRule();
    ~OpenIpConnectRule() override;
    static IpConnectRule* Create(const IpConnectRule* source);

private:
    void AdjustMembers();
};

// A group's listen rule: any interface, ports 0 to 65535, allowed, accepting connections from any
// address through one open accept rule.
class OpenListenRule : public ListenRule {
public:
    OpenListenRule();
    ~OpenListenRule() override;
    static ListenRule* Create(const ListenRule* source);

private:
    void AdjustMembers();
};

// A profile of the root's list: named "Default" by default.
class DefaultNamedProxyProfile : public ProxyProfile {
public:
    DefaultNamedProxyProfile();
    ~DefaultNamedProxyProfile() override;
    static ProxyProfile* Create(const ProxyProfile* source);

    void DescribeMembers(MemberMap& map) override;

private:
    void AdjustMembers();
};
