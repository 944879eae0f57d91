/*
 * Implements one server-to-client forwarding rule, which shares its four point fields with the
 * client-to-server rule and adds a nested set of accept rules. Encode and Decode both pass through
 * Code, which fixes the stored order: the shared fields first, the accept rules last. IsValid
 * tests the ports before it descends into the accept rules, and assignment copies in the same
 * order as the coding.
 */
#include "ssh2/tallowin/model/SrvSideS2CRule.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RecordDefaults.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"

SrvSideS2CRule::SrvSideS2CRule()
{
    RecordDefaults<SrvSideS2CRule>::Take(*this, false);
}

// Delegates to the assignment operator, so the accept rules that this object starts with are
// replaced by whatever HostAcceptRules' assignment takes from the source.
SrvSideS2CRule::SrvSideS2CRule(const SrvSideS2CRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

SrvSideS2CRule::~SrvSideS2CRule() = default;

SrvSideS2CRule& SrvSideS2CRule::operator=(const SrvSideS2CRule& other)
{
    ForwardingPoints::operator=(other);
    m_acceptRules = other.m_acceptRules;
    return *this;
}

void SrvSideS2CRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(IpAddressMember(u"listenIntf", &m_nListenIntf, 0)
                           .SetCaption(u"Listening interface")
                           .SetHelp(u"The server interface to listen on: 127.0.0.1 accepts connections from the "
                                    u"server machine only, 0.0.0.0 from anywhere on the server's network, another "
                                    u"address only connections that reach that interface.")));
    // The default of 0 lies outside the range of 1 to 65535, so a rule whose port is never set
    // fails IsValid at its first test.
    map.Insert(SortKey(WithRange(MemberInfo(u"listenPort", &m_nListenPort, DWORD{0})
                                     .SetCaption(u"Listening port")
                                     .SetHelp(u"The server port to listen on. A new rule has none: set a port "
                                              u"from 1 to 65535."),
                                 1, 65535)));
    map.Insert(MemberInfo(u"targetHost", &m_sTargetHost, DuDarString(), 65502)
                   .SetCaption(u"Target host")
                   .SetHelp(u"The destination server, as seen from the client, as a DNS name or an IP address."));
    map.Insert(WithRange(MemberInfo(u"targetPort", &m_nTargetPort, DWORD{999})
                             .SetCaption(u"Target port")
                             .SetHelp(u"The destination port, as seen from the client."),
                         1, 65535));
    map.Insert(OwnPagePart(u"acceptRules", &m_acceptRules, u"Accept rules",
                           u"Additional rules mandating from which servers forwarded connections should be "
                           u"accepted."));
}

template <class Coder, class Self>
DWORD SrvSideS2CRule::Code(Coder&& coder, Self& self)
{
    // Nested hands the accept rules to the coder as a record within this one, where the
    // client-to-server rule has a plain string.
    return CodePoints(coder, self).Nested(self.m_acceptRules, "m_acceptRules").Result();
}

DWORD SrvSideS2CRule::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "SrvSideS2CRule"), *this);
}

DWORD SrvSideS2CRule::Decode(DecodeContext& context)
{
    return Code(RecordDecoder(context, "SrvSideS2CRule"), *this);
}

bool SrvSideS2CRule::IsValid(ErrorInfo& errors) const
{
    if (!IsTcpPort(m_nListenPort))
        return ReportInvalid(errors, "SrvSideS2CRule", "invalid listen port value");
    if (!IsTcpPort(m_nTargetPort))
        return ReportInvalid(errors, "SrvSideS2CRule", "invalid target port value");
    // The accept rules may refuse without adding an error, as AcceptRules does for the DNS name
    // "a..b". The line added here then still tells the caller where validation stopped.
    if (!m_acceptRules.IsValid(errors)) {
        errors.AddError("called from SrvSideS2CRule::IsValid() at m_acceptRules");
        return false;
    }
    return true;
}
