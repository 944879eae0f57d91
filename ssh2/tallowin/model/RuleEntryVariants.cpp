/*
 * Makes rule and profile records whose defaults differ from those of their base class. A rule's
 * AdjustMembers first registers a function that edits the instructions' member descriptions, then
 * lets RecordDefaults fill the record; in the other order the defaults would be taken without the
 * edits. Create, called through a list's factory pointer, builds such a default record and then
 * lays the source's values, if any, over it.
 */
#include "ssh2/tallowin/model/RuleEntryVariants.h"

#include "ssh2/tallowin/model/RecordDefaults.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// A new variant, given the source's values by the element's own assignment.
template <class Variant, class Element>
Element* CreateVariant(const Element* source)
{
    // Holds the record so that it is freed if the assignment throws, as a ProxyProfile's does when
    // password code pages differ.
    std::unique_ptr<Variant> record(new (std::nothrow) Variant());
    // The cast picks Element's assignment, since the source may be a plain Element rather than a
    // Variant.
    if (record && source != nullptr)
        static_cast<Element&>(*record) = *source;
    return record.release();
}

// Returns a reference into the map, so callers edit the description in place. A name that matches
// no member throws instead of leaving the default silently unchanged.
MemberInfo& Described(MemberMap& map, const std::u16string& name)
{
    MemberInfo* member = map.Find(name);
    if (member == nullptr)
        throw std::logic_error("a rule variant adjusts a member that its part does not describe");
    return *member;
}

void AllowConnectByDefault(MemberMap& map)
{
    Described(map, u"allowConnect").m_boolDefault = true;
}

void AllowListenByDefault(MemberMap& map)
{
    Described(map, u"allowListen").m_boolDefault = true;
}

void LinkProxyProfileMember(MemberMap& map)
{
    MemberInfo& member = Described(map, u"proxyProfile");
    member.m_bufferDefault = DuDarString("Default");
    member.m_restrictedValues = u"$proxyProfiles.All.profileName";
    member.m_help = u"The name of the proxy profile to use; must match the name of one of the profiles enumerated "
                    u"in the proxyProfiles portion of the setup.";
}

// Joins both edits in one function, so OpenIpConnectRule registers a single adjustment.
void AllowConnectAndLinkProxyProfile(MemberMap& map)
{
    AllowConnectByDefault(map);
    LinkProxyProfileMember(map);
}

} // namespace

void LinkProxyProfile(ConnectInstructions& instructions)
{
    instructions.m_descriptionAdjustment.Set(&LinkProxyProfileMember);
}

// The open address (0.0.0.0/0) and every port (from the rule's lowest port to 65535) are the
// parts' own defaults; the variants change the instructions' defaults alone.

OpenIpAcceptRule::OpenIpAcceptRule()
{
    AdjustMembers();
}

void OpenIpAcceptRule::AdjustMembers()
{
    m_instr.m_descriptionAdjustment.Set(&AllowConnectByDefault);
    // For the first rule made, Take builds the prototype through this same constructor, which
    // comes back here with s_makingPrototype set and runs SetDefaults over the described members.
    // The outer rule, and later ones, then copy the prototype's values.
    RecordDefaults<OpenIpAcceptRule>::Take(*this, true);
}

OpenIpAcceptRule::~OpenIpAcceptRule() = default;

IpAcceptRule* OpenIpAcceptRule::Create(const IpAcceptRule* source)
{
    return CreateVariant<OpenIpAcceptRule>(source);
}

ProfiledIpConnectRule::ProfiledIpConnectRule()
{
    AdjustMembers();
}

void ProfiledIpConnectRule::AdjustMembers()
{
    LinkProxyProfile(m_instr);
    RecordDefaults<ProfiledIpConnectRule>::Take(*this, true);
}

ProfiledIpConnectRule::~ProfiledIpConnectRule() = default;

IpConnectRule* ProfiledIpConnectRule::Create(const IpConnectRule* source)
{
    return CreateVariant<ProfiledIpConnectRule>(source);
}

ProfiledDnsNameConnectRule::ProfiledDnsNameConnectRule()
{
    AdjustMembers();
}

void ProfiledDnsNameConnectRule::AdjustMembers()
{
    LinkProxyProfile(m_instr);
    RecordDefaults<ProfiledDnsNameConnectRule>::Take(*this, true);
}

ProfiledDnsNameConnectRule::~ProfiledDnsNameConnectRule() = default;

DnsNameConnectRule* ProfiledDnsNameConnectRule::Create(const DnsNameConnectRule* source)
{
    return CreateVariant<ProfiledDnsNameConnectRule>(source);
}

OpenIpConnectRule::OpenIpConnectRule()
{
    AdjustMembers();
}

void OpenIpConnectRule::AdjustMembers()
{
    m_instr.m_descriptionAdjustment.Set(&AllowConnectAndLinkProxyProfile);
    RecordDefaults<OpenIpConnectRule>::Take(*this, true);
}

OpenIpConnectRule::~OpenIpConnectRule() = default;

IpConnectRule* OpenIpConnectRule::Create(const IpConnectRule* source)
{
    return CreateVariant<OpenIpConnectRule>(source);
}

OpenListenRule::OpenListenRule()
{
    AdjustMembers();
}

void OpenListenRule::AdjustMembers()
{
    // The factory and flag must be in place before the defaults are taken: they give the accept
    // list its one default entry, an OpenIpAcceptRule.
    RuleList<IpAcceptRule>& acceptIpRules = m_instr.m_acceptRules.m_ipRules;
    acceptIpRules.m_entryFactory = &OpenIpAcceptRule::Create;
    acceptIpRules.m_hasDefaultEntry = true;
    m_instr.m_descriptionAdjustment.Set(&AllowListenByDefault);
    RecordDefaults<OpenListenRule>::Take(*this, true);
}

OpenListenRule::~OpenListenRule() = default;

ListenRule* OpenListenRule::Create(const ListenRule* source)
{
    return CreateVariant<OpenListenRule>(source);
}

DefaultNamedProxyProfile::DefaultNamedProxyProfile()
{
    AdjustMembers();
}

void DefaultNamedProxyProfile::AdjustMembers()
{
    // The name is the profile's own member, so the DescribeMembers override adjusts it. Take has
    // to run from this class's constructor: during ProxyProfile's, virtual calls would not reach
    // the override.
    RecordDefaults<DefaultNamedProxyProfile>::Take(*this, true);
}

DefaultNamedProxyProfile::~DefaultNamedProxyProfile() = default;

ProxyProfile* DefaultNamedProxyProfile::Create(const ProxyProfile* source)
{
    return CreateVariant<DefaultNamedProxyProfile>(source);
}

void DefaultNamedProxyProfile::DescribeMembers(MemberMap& map)
{
    // The base goes first, because Described throws unless profileName is already in the map.
    ProxyProfile::DescribeMembers(map);
    Described(map, u"profileName").m_bufferDefault = DuDarString("Default");
}
