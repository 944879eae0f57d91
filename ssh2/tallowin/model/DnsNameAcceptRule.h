// DnsNameAcceptRule: an accept rule that matches the names the origin address of a connection
// attempt resolves to. Ordered by the name order of DnsNameRule alone.
#pragma once

#include "ssh2/tallowin/model/AcceptInstructions.h"
#include "ssh2/tallowin/model/DnsNameRule.h"

class DnsNameAcceptRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    DnsNameAcceptRule() = default;
    DnsNameAcceptRule(const DnsNameAcceptRule& other);
    ~DnsNameAcceptRule() override;

    // Failure word, then the name part and the instructions, taking each part's failure word.
    DnsNameAcceptRule& operator=(const DnsNameAcceptRule& other);

    void DescribeMembers(MemberMap& map) override;

    static int CompareSortOrder(const DnsNameAcceptRule& a, const DnsNameAcceptRule& b);

    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // The name check; a refused name adds no text.
    bool IsValid(ErrorInfo& errors) const;

    DnsNameRule m_dnsNameRule;
    AcceptInstructions m_instr;

private:
    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* trail);
};
