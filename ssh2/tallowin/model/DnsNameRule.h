// DnsNameRule: the DNS-name match part of connect and accept rules. "*.xxx" matches the domain
// xxx, "*" every name. Stored as the name (string) and a domain-match byte that older files set
// instead of writing the "*." prefix: it is always written as 0 and folded into the name on reading.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "foundation/AllocFailure.h"

class DnsNameRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    DnsNameRule() = default;
    DnsNameRule(const DnsNameRule& other);
    ~DnsNameRule() override;

    // Takes the source's failure word when this one has none; then, unless failed, the name,
    // whose copy failure becomes the word.
    DnsNameRule& operator=(const DnsNameRule& other);

    void DescribeMembers(MemberMap& map) override;

    // Byte by byte from the last byte backwards, bytes taken as signed: the larger byte sorts
    // first; a name that ends the other sorts after it. Case-sensitive.
    static int CompareSortOrder(const DnsNameRule& a, const DnsNameRule& b);

    DWORD Encode(EncodeContext& context) const;
    // An empty name becomes "*"; with the domain byte set a name not starting with '*' gets "*.".
    DWORD Decode(DecodeContext& context);
    // The name check of the owning lists: wildcard first label allowed, ASCII, complete name.
    bool HasValidName() const;

    DuDarString m_dnsName;
};
