/*
 * Holds a DNS name whose leading "*" carries the wildcard meaning, and converts it from and to a
 * stored form with a separate domain byte. Comparing from the end of the name keeps the names of
 * one domain together in a sorted list.
 */
#include "ssh2/tallowin/model/DnsNameRule.h"

#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "foundation/DnsNameChecker.h"

DnsNameRule::DnsNameRule(const DnsNameRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

DnsNameRule::~DnsNameRule() = default;

DnsNameRule& DnsNameRule::operator=(const DnsNameRule& other)
{
    RecordCopy(*this, other).Buffer(m_dnsName, other.m_dnsName);
    return *this;
}

void DnsNameRule::DescribeMembers(MemberMap& map)
{
    MemberInfo name(u"dnsName", &m_dnsName, DuDarString(), 65001);
    // Takes the same wildcard flag as HasValidName(), so both accept the wildcard form.
    name.m_validator = ValidatorRef::Create(new DnsNameValidator(DnsAllowWildcard));
    map.Insert(SortKey(name.SetCaption(u"DNS name")
                           .SetHelp(u"The DNS name to match. \"*.xxx\" matches every name in the domain xxx, "
                                    u"\"*\" matches all names.")));
}

int DnsNameRule::CompareSortOrder(const DnsNameRule& a, const DnsNameRule& b)
{
    DWORD i = a.m_dnsName.size();
    DWORD j = b.m_dnsName.size();
    while (i != 0 && j != 0) {
        const int first = static_cast<signed char>(a.m_dnsName[--i]);
        const int second = static_cast<signed char>(b.m_dnsName[--j]);
        if (first != second)
            return second - first;
    }
    if (i == j)
        return 0;
    // "com" against "a.com" ends with i = 0 and j = 2, so the result is 1 and "com" goes last.
    return i != 0 ? -1 : 1;
}

DWORD DnsNameRule::Encode(EncodeContext& context) const
{
    return RecordEncoder(context, "DnsNameRule").String(m_dnsName, "m_dnsName").Boolean(false, "matchDomain").Result();
}

DWORD DnsNameRule::Decode(DecodeContext& context)
{
    bool matchDomain = false;
    const DWORD read =
        RecordDecoder(context, "DnsNameRule").String(m_dnsName, "m_dnsName").Boolean(matchDomain, "matchDomain").Result();
    if (read == 0)
        return 0;
    DuDarString name;
    // The empty case comes first because the next test reads m_dnsName[0]. With the domain byte
    // set, "xxx" becomes "*.xxx", while "*.xxx" is kept as read.
    if (m_dnsName.size() == 0)
        name.append("*");
    else if (matchDomain && m_dnsName[0] != '*') {
        if (name.append("*.") == 0)
            name.append(m_dnsName, 0, DuDarString::npos);
    } else
        return read;
    m_dnsName = name;
    if (m_dnsName.af_ != 0) {
        context.m_errorInfo.AddError("Allocation failure in DnsNameRule::Decode()");
        return 0;
    }
    return read;
}

bool DnsNameRule::HasValidName() const
{
    return ValidateDnsNameUtf8(DnsAllowWildcard, reinterpret_cast<const unsigned char*>(m_dnsName.c_str()),
                               m_dnsName.size());
}
