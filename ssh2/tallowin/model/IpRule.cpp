/*
 * Masks, orders and codes an IPv4 address with its count of leading bits. Mask is the base for the
 * rest: MaskedAddress applies it, and both CompareMasked and Decode use that result, while copying
 * and encoding take the address as it stands.
 */
#include "ssh2/tallowin/model/IpRule.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"

IpRule::IpRule(const IpRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

IpRule::~IpRule() = default;

IpRule& IpRule::operator=(const IpRule& other)
{
    m_allocFailure = other.m_allocFailure;
    m_ip = other.m_ip;
    m_sigBits = other.m_sigBits;
    return *this;
}

void IpRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(IpAddressMember(u"ip", &m_ip, 0)
                           .SetCaption(u"IP address")
                           .SetHelp(u"The address, or the local interface address, that the rule matches.")));
    map.Insert(SortKey(WithRange(MemberInfo(u"sigBits", &m_sigBits, BYTE{0})
                                     .SetCaption(u"Significant bits")
                                     .SetHelp(u"How many leading bits of the IP address are compared: 0 matches "
                                              u"every address, 32 exactly one, 8, 16 and 24 the first one, two or "
                                              u"three octets."),
                                 0, 32)));
}

DWORD IpRule::Mask(BYTE sigBits)
{
    // Without this return, 0 bits would shift by 32 % 32 = 0 and give all ones, the mask for a
    // single address.
    if (sigBits == 0)
        return 0;
    // 24 bits shift by 8 and give 0xFFFFFF00; 32 bits shift by 0. The unsigned remainder keeps the
    // shift below 32 for larger counts too: 33 wraps to a shift of 31 and gives 0x80000000.
    return 0xFFFFFFFFu << ((32u - sigBits) % 32u);
}

int IpRule::CompareMasked(const IpRule& a, const IpRule& b)
{
    const DWORD first = a.MaskedAddress();
    const DWORD second = b.MaskedAddress();
    return first > second ? -1 : first < second ? 1 : 0;
}

DWORD IpRule::Encode(EncodeContext& context) const
{
    return RecordEncoder(context, "IpRule").Word32(m_ip, "m_ip").Byte(m_sigBits, "m_sigBits").Result();
}

DWORD IpRule::Decode(DecodeContext& context)
{
    const DWORD read = RecordDecoder(context, "IpRule").Word32(m_ip, "m_ip").Byte(m_sigBits, "m_sigBits").Result();
    if (read != 0)
        m_ip = MaskedAddress();
    return read;
}

bool IpRule::IsValid(ErrorInfo& errors) const
{
    return m_sigBits <= 32 || ReportInvalid(errors, "IpRule", "invalid significant bits value");
}
