/*
 * Keeps two lists of accept rules together: copying, coding and validation each take the IP list
 * and then the DNS name list. HostAcceptRules adds a factory and a default entry to the IP list,
 * which its constructors install before anything is copied in.
 */
#include "ssh2/tallowin/model/AcceptRules.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RecordDefaults.h"
#include "ssh2/tallowin/model/RuleEntryVariants.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

AcceptRules::AcceptRules(const AcceptRules& other) : MemberMapEvaluator(other)
{
    *this = other;
}

AcceptRules::~AcceptRules() = default;

AcceptRules& AcceptRules::operator=(const AcceptRules& other)
{
    RecordCopy(*this, other).Buffer(m_ipRules, other.m_ipRules).Buffer(m_dnsNameRules, other.m_dnsNameRules);
    return *this;
}

void AcceptRules::DescribeMembers(MemberMap& map)
{
    map.Insert(OwnPagePart(u"ipRules", &m_ipRules, u"IP rules",
                           u"Rules on the origin address of a connection attempt; they are tested first."));
    map.Insert(OwnPagePart(u"dnsNameRules", &m_dnsNameRules, u"DNS name rules",
                           u"Rules on the DNS names that the origin address resolves to; tested when no IP rule "
                           u"matched."));
}

// Self is const AcceptRules when encoding and plain AcceptRules when decoding, so one body fixes
// the stored order for both directions.
template <class Context, class Self>
DWORD AcceptRules::Code(Context& context, Self& self, const char* ipTrail, const char* dnsTrail)
{
    return RuleParts<Context>(context).Code(self.m_ipRules, ipTrail).Code(self.m_dnsNameRules, dnsTrail).Result();
}

DWORD AcceptRules::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from AcceptRules::Encode() for IP accept rules",
                "called from AcceptRules::Encode() for DNS name accept rules");
}

DWORD AcceptRules::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from AcceptRules::Decode() for IP accept rules",
                "called from AcceptRules::Decode() for DNS name accept rules");
}

bool AcceptRules::IsValid(ErrorInfo& errors) const
{
    // A failing IP list ends the check, and the DNS name rules are then not visited.
    return m_ipRules.IsValid(errors) && m_dnsNameRules.IsValid(errors);
}

HostAcceptRules::HostAcceptRules()
{
    InstallIpRuleFactory();
}

// The base starts with empty lists; the default rule made here is then replaced by the rules of
// other.
HostAcceptRules::HostAcceptRules(const HostAcceptRules& other) : AcceptRules()
{
    InstallIpRuleFactory();
    *this = other;
}

HostAcceptRules::~HostAcceptRules() = default;

HostAcceptRules& HostAcceptRules::operator=(const HostAcceptRules& other)
{
    // Done before the base assignment, so that a failure met while copying the lists is not
    // overwritten.
    m_allocFailure = other.m_allocFailure;
    AcceptRules::operator=(other);
    return *this;
}

void HostAcceptRules::InstallIpRuleFactory()
{
    m_ipRules.m_entryFactory = &OpenIpAcceptRule::Create;
    m_ipRules.m_hasDefaultEntry = true;
    // Needs the factory and the flag set above, from which the default rule is made.
    RecordDefaults<HostAcceptRules>::Take(*this, true);
}
