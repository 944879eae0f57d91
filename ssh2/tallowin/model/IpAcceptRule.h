// IpAcceptRule: an accept rule that matches the origin of a connection attempt by IPv4 address.
// Ordered by the masked address alone, descending.
#pragma once

#include "ssh2/tallowin/model/AcceptInstructions.h"
#include "ssh2/tallowin/model/IpRule.h"

class IpAcceptRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    IpAcceptRule() = default;
    IpAcceptRule(const IpAcceptRule& other);
    ~IpAcceptRule() override;

    // Failure word, then the IP part and the instructions, taking each part's failure word.
    IpAcceptRule& operator=(const IpAcceptRule& other);

    void DescribeMembers(MemberMap& map) override;

    static int CompareSortOrder(const IpAcceptRule& a, const IpAcceptRule& b);

    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // The IP part's test.
    bool IsValid(ErrorInfo& errors) const;

    IpRule m_ipRule;
    AcceptInstructions m_instr;

private:
    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* trail);
};
