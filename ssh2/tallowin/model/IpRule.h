// IpRule: the IPv4 match part of connect, accept and listen rules: an address and the number of
// its leading bits that take part in matching. Stored as the address (word32) and the bits (byte).
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "foundation/AllocFailure.h"

class IpRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    IpRule() = default;
    IpRule(const IpRule& other);
    ~IpRule() override;

    // The failure word, then the address and the bits.
    IpRule& operator=(const IpRule& other);

    void DescribeMembers(MemberMap& map) override;

    // The prefix mask of sigBits: 0 for 0 bits, all ones shifted left by (32 - sigBits) mod 32
    // otherwise, so 32 bits give all ones. Defined for every byte value.
    static DWORD Mask(BYTE sigBits);
    DWORD MaskedAddress() const { return m_ip & Mask(m_sigBits); }

    // Descending by masked address: the larger one sorts first; sigBits themselves take no part.
    static int CompareMasked(const IpRule& a, const IpRule& b);

    DWORD Encode(EncodeContext& context) const;
    // Reads both fields, then masks the address; sigBits stay as read, also above 32.
    DWORD Decode(DecodeContext& context);
    // sigBits at most 32.
    bool IsValid(ErrorInfo& errors) const;

    DWORD m_ip = 0;
    BYTE m_sigBits = 0;
};
