// PortRangeRule: the inclusive TCP port range of connect and listen rules. The lowest allowed
// port is fixed by the owning rule at construction (1 for connect rules, 0 for listen rules); it
// bounds both ends and is never stored. Stored as portFrom and portTo (word32 each).
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "foundation/AllocFailure.h"

class PortRangeRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    // The range minPort to 65535.
    explicit PortRangeRule(DWORD minPort);
    PortRangeRule(const PortRangeRule& other);
    ~PortRangeRule() override;

    // The failure word, then every field, the lowest port included.
    PortRangeRule& operator=(const PortRangeRule& other);

    void DescribeMembers(MemberMap& map) override;

    // Ascending by portFrom, then by portTo; the lowest port takes no part.
    static int CompareSortOrder(const PortRangeRule& a, const PortRangeRule& b);

    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // Both ends within the lowest port and 65535, then portTo not below portFrom.
    bool IsValid(ErrorInfo& errors) const;

    DWORD m_minPort;
    DWORD m_portFrom;
    DWORD m_portTo = 65535;
};
