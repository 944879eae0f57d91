#include "ssh2/tallowin/model/RuleEntryVariants.h"

#include <memory>
#include <new>

namespace {

// A new variant, given the source's values by the element's own assignment.
template <class Variant, class Element>
Element* CreateVariant(const Element* source)
{
    std::unique_ptr<Variant> record(new (std::nothrow) Variant());
    if (record && source != nullptr)
        static_cast<Element&>(*record) = *source;
    return record.release();
}

void OpenAddress(IpRule& rule)
{
    rule.AccessMemberInfo(u"ip").m_word32Default = 0;
    rule.AccessMemberInfo(u"sigBits").m_byteDefault = 0;
}

void AllPorts(PortRangeRule& rule, DWORD portFrom)
{
    rule.AccessMemberInfo(u"portFrom").m_word32Default = portFrom;
    rule.AccessMemberInfo(u"portTo").m_word32Default = 65535;
}

} // namespace

void LinkProxyProfile(ConnectInstructions& instructions)
{
    MemberInfo& member = instructions.AccessMemberInfo(u"proxyProfile");
    member.m_bufferDefault = DuDarString("Default");
    member.m_restrictedValues = u"$proxyProfiles.All.profileName";
    member.m_help = u"The name of the proxy profile through which the server connects: one of the profiles "
                    u"configured in proxyProfiles.";
}

OpenIpAcceptRule::OpenIpAcceptRule() { AdjustMembers(); }
OpenIpAcceptRule::~OpenIpAcceptRule() = default;

IpAcceptRule* OpenIpAcceptRule::Create(const IpAcceptRule* source)
{
    return CreateVariant<OpenIpAcceptRule>(source);
}

void OpenIpAcceptRule::AdjustMembers()
{
    OpenAddress(m_ipRule);
    m_instr.AccessMemberInfo(u"allowConnect").m_boolDefault = true;
    SetDefaults(true);
}

ProfiledIpConnectRule::ProfiledIpConnectRule() { AdjustMembers(); }
ProfiledIpConnectRule::~ProfiledIpConnectRule() = default;

IpConnectRule* ProfiledIpConnectRule::Create(const IpConnectRule* source)
{
    return CreateVariant<ProfiledIpConnectRule>(source);
}

void ProfiledIpConnectRule::AdjustMembers()
{
    LinkProxyProfile(m_instr);
    SetDefaults(true);
}

ProfiledDnsNameConnectRule::ProfiledDnsNameConnectRule() { AdjustMembers(); }
ProfiledDnsNameConnectRule::~ProfiledDnsNameConnectRule() = default;

DnsNameConnectRule* ProfiledDnsNameConnectRule::Create(const DnsNameConnectRule* source)
{
    return CreateVariant<ProfiledDnsNameConnectRule>(source);
}

void ProfiledDnsNameConnectRule::AdjustMembers()
{
    LinkProxyProfile(m_instr);
    SetDefaults(true);
}

OpenIpConnectRule::OpenIpConnectRule() { AdjustMembers(); }
OpenIpConnectRule::~OpenIpConnectRule() = default;

IpConnectRule* OpenIpConnectRule::Create(const IpConnectRule* source)
{
    return CreateVariant<OpenIpConnectRule>(source);
}

void OpenIpConnectRule::AdjustMembers()
{
    OpenAddress(m_ipRule);
    AllPorts(m_portRangeRule, 1);
    m_instr.AccessMemberInfo(u"allowConnect").m_boolDefault = true;
    LinkProxyProfile(m_instr);
    SetDefaults(true);
}

OpenListenRule::OpenListenRule() { AdjustMembers(); }
OpenListenRule::~OpenListenRule() = default;

ListenRule* OpenListenRule::Create(const ListenRule* source)
{
    return CreateVariant<OpenListenRule>(source);
}

void OpenListenRule::AdjustMembers()
{
    OpenAddress(m_ipRule);
    AllPorts(m_portRangeRule, 0);
    RuleList<IpAcceptRule>& acceptIpRules = m_instr.m_acceptRules.m_ipRules;
    acceptIpRules.m_entryFactory = &OpenIpAcceptRule::Create;
    acceptIpRules.m_hasDefaultEntry = true;
    m_instr.AccessMemberInfo(u"allowListen").m_boolDefault = true;
    SetDefaults(true);
}

DefaultNamedProxyProfile::DefaultNamedProxyProfile() { AdjustMembers(); }
DefaultNamedProxyProfile::~DefaultNamedProxyProfile() = default;

ProxyProfile* DefaultNamedProxyProfile::Create(const ProxyProfile* source)
{
    return CreateVariant<DefaultNamedProxyProfile>(source);
}

void DefaultNamedProxyProfile::AdjustMembers()
{
    MemberInfo& name = AccessMemberInfo(u"profileName");
    name.m_bufferDefault = DuDarString("Default");
    SetDefaults(true);
}
