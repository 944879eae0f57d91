/*
 * Holds one rule list for target IP addresses and one for target DNS names, and decides which rule
 * variant each list creates. Construction follows a fixed order: the bare lists, then their
 * factories, then the defaults, since a default entry has to be made by the right factory. The
 * account version shares the lists and their coding but installs factories of its own. In copying
 * and coding the IP rules come before the DNS name rules.
 */
#include "ssh2/tallowin/model/ConnectRules.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RecordDefaults.h"
#include "ssh2/tallowin/model/RuleEntryVariants.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

ConnectRules::ConnectRules() : ConnectRules(WithoutFactories{})
{
    InstallRuleFactories();
}

// Leaves the lists without factories and defaults, so that AccountConnectRules can start from here
// and never passes through the general setup with its default IP rule.
ConnectRules::ConnectRules(WithoutFactories) {}

void ConnectRules::InstallRuleFactories()
{
    m_ipRules.m_entryFactory = &OpenIpConnectRule::Create;
    // Set before the defaults are taken, so they include one IP rule made by the factory above.
    // The DNS name list gets no such flag here.
    m_ipRules.m_hasDefaultEntry = true;
    m_dnsNameRules.m_entryFactory = &ProfiledDnsNameConnectRule::Create;
    // Has to stay last: it fills the lists and depends on the factories and the flag set above.
    RecordDefaults<ConnectRules>::Take(*this, true);
}

// Runs the full default construction first, so the new object has its own factories in place
// before the assignment replaces the default rules with those of the source.
ConnectRules::ConnectRules(const ConnectRules& other) : ConnectRules()
{
    *this = other;
}

ConnectRules::~ConnectRules() = default;

ConnectRules& ConnectRules::operator=(const ConnectRules& other)
{
    RecordCopy(*this, other).Buffer(m_ipRules, other.m_ipRules).Buffer(m_dnsNameRules, other.m_dnsNameRules);
    return *this;
}

void ConnectRules::DescribeMembers(MemberMap& map)
{
    map.Insert(OwnPagePart(u"ipRules", &m_ipRules, u"IP rules",
                           u"Rules on the target IP address. A target given as an address is tried against them "
                           u"first; one given as a DNS name is tried against them after its name found no rule, "
                           u"with the addresses it resolves to."));
    map.Insert(OwnPagePart(u"dnsNameRules", &m_dnsNameRules, u"DNS name rules",
                           u"Rules on the target DNS name. A target given as a name is tried against them first; "
                           u"one given as an address is tried against them after its address found no rule, with "
                           u"the names it resolves to."));
}

template <class Context, class Self>
DWORD ConnectRules::Code(Context& context, Self& self, const char* ipTrail, const char* dnsTrail)
{
    // The order of the two calls is the stored order in both directions; exchanging them would
    // make Decode read DNS name rules as IP rules.
    return RuleParts<Context>(context).Code(self.m_ipRules, ipTrail).Code(self.m_dnsNameRules, dnsTrail).Result();
}

DWORD ConnectRules::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from ConnectRules::Encode() for IP connect rules",
                "called from ConnectRules::Encode() for DNS name connect rules");
}

DWORD ConnectRules::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from ConnectRules::Decode() for IP connect rules",
                "called from ConnectRules::Decode() for DNS name connect rules");
}

AccountConnectRules::AccountConnectRules() : ConnectRules(WithoutFactories{})
{
    InstallRuleFactories();
}

void AccountConnectRules::InstallRuleFactories()
{
    // Unlike the general version, this one does not turn on the default entry of the IP list, and
    // it uses the profiled IP rule in place of the open one. The DNS name factory is the same in
    // both.
    m_ipRules.m_entryFactory = &ProfiledIpConnectRule::Create;
    m_dnsNameRules.m_entryFactory = &ProfiledDnsNameConnectRule::Create;
    RecordDefaults<AccountConnectRules>::Take(*this, true);
}

// Delegates to this class's default constructor rather than to the base copy constructor, which
// would install the general factories and the default IP rule.
AccountConnectRules::AccountConnectRules(const AccountConnectRules& other) : AccountConnectRules()
{
    *this = other;
}

AccountConnectRules::~AccountConnectRules() = default;
