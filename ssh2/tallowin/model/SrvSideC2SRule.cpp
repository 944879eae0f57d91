/*
 * Implements one client-to-server forwarding rule as a settings record. DescribeMembers tells the
 * settings tree which members exist, with their defaults, ranges and help, while Encode and Decode
 * run the same field sequence through Code, so the two stored forms cannot drift apart. Neither
 * coding nor assignment tests values; that is left to IsValid. The listening and target fields
 * live in ForwardingPoints, whose comparison also gives the rules their order.
 */
#include "ssh2/tallowin/model/SrvSideC2SRule.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/MemberFlags.h"
#include "ssh2/tallowin/model/OfferedValues.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RecordDefaults.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"

int ForwardingPoints::CompareSortOrder(const ForwardingPoints& a, const ForwardingPoints& b)
{
    // Compares instead of subtracting, because the fields are unsigned and a difference would
    // wrap: interface 0 against 0xFFFFFFFF must give -1. The port only decides between equal
    // interfaces.
    if (a.m_nListenIntf != b.m_nListenIntf)
        return a.m_nListenIntf < b.m_nListenIntf ? -1 : 1;
    return a.m_nListenPort < b.m_nListenPort ? -1 : a.m_nListenPort > b.m_nListenPort ? 1 : 0;
}

SrvSideC2SRule::SrvSideC2SRule()
{
    RecordDefaults<SrvSideC2SRule>::Take(*this, false);
}

// The fields start from their initialisers and are then filled by the assignment operator, so a
// new field has to be added there only.
SrvSideC2SRule::SrvSideC2SRule(const SrvSideC2SRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

SrvSideC2SRule::~SrvSideC2SRule() = default;

SrvSideC2SRule& SrvSideC2SRule::operator=(const SrvSideC2SRule& other)
{
    ForwardingPoints::operator=(other);
    m_sProxyProfile = other.m_sProxyProfile;
    return *this;
}

void SrvSideC2SRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(IpAddressMember(u"listenIntf", &m_nListenIntf, 0)
                           .SetCaption(u"Listening interface")
                           .SetHelp(u"The client interface to listen on: 127.0.0.1 accepts connections from the "
                                    u"client machine only, 0.0.0.0 from anywhere on the client's network, another "
                                    u"address only connections that reach that interface.")));
    map.Insert(SortKey(WithRange(MemberInfo(u"listenPort", &m_nListenPort, DWORD{999})
                                     .SetCaption(u"Listening port")
                                     .SetHelp(u"The client port to listen on."),
                                 1, 65535)));
    map.Insert(MemberInfo(u"targetHost", &m_sTargetHost, DuDarString(), 65502)
                   .SetCaption(u"Target host")
                   .SetHelp(u"The destination server of the forwarded connections, as a DNS name or an IP address."));
    map.Insert(WithRange(MemberInfo(u"targetPort", &m_nTargetPort, DWORD{999})
                             .SetCaption(u"Target port")
                             .SetHelp(u"The destination port of the forwarded connections."),
                         1, 65535));
    // Built as a named object because the query for the offered names is set directly on a field
    // before the caption and help are chained on.
    MemberInfo profile(u"proxyProfile", &m_sProxyProfile, DuDarString(), 65001);
    profile.m_restrictedValues = u"$proxyProfiles.All.profileName";
    map.Insert(NonEmpty(profile.SetCaption(u"Proxy profile")
                            .SetHelp(u"The proxy profile through which the server makes the connection. A profile "
                                     u"of type None, such as the default profile \"Default\", means a direct "
                                     u"connection.")));
}

void SrvSideC2SRule::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    ProcessWithOfferedValues(*this, u"proxyProfile", instruction, root);
}

// The callers pass a temporary coder, which has a name here and so can go to CodePoints as an
// lvalue. Self is deduced as const for Encode and non-const for Decode. The proxy profile follows
// the four shared fields, and that order is the stored layout.
template <class Coder, class Self>
DWORD SrvSideC2SRule::Code(Coder&& coder, Self& self)
{
    return CodePoints(coder, self).String(self.m_sProxyProfile, "m_sProxyProfile").Result();
}

DWORD SrvSideC2SRule::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "SrvSideC2SRule"), *this);
}

DWORD SrvSideC2SRule::Decode(DecodeContext& context)
{
    return Code(RecordDecoder(context, "SrvSideC2SRule"), *this);
}

bool SrvSideC2SRule::IsValid(ErrorInfo& errors) const
{
    // Ends at the first failure. Ports 1 and 65535 pass, 0 and 65536 do not; the listening
    // interface is not tested.
    if (!IsTcpPort(m_nListenPort))
        return ReportInvalid(errors, "SrvSideC2SRule", "invalid listen port value");
    if (m_sTargetHost.size() == 0)
        return ReportInvalid(errors, "SrvSideC2SRule", "empty target host value");
    if (!IsTcpPort(m_nTargetPort))
        return ReportInvalid(errors, "SrvSideC2SRule", "invalid target port value");
    return true;
}
