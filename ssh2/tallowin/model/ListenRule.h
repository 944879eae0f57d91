// ListenRule: a rule on the interface and port that a client asks the server to listen on.
// Ordered like IP connect rules: masked interface descending, then the port range.
#pragma once

#include "ssh2/tallowin/model/IpRule.h"
#include "ssh2/tallowin/model/ListenInstructions.h"
#include "ssh2/tallowin/model/PortRangeRule.h"

class ListenRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    ListenRule() = default;
    ListenRule(const ListenRule& other);
    ~ListenRule() override;

    // Failure word, then the IP part, the port range (lowest port included) and the instructions.
    ListenRule& operator=(const ListenRule& other);

    void DescribeMembers(MemberMap& map) override;

    static int CompareSortOrder(const ListenRule& a, const ListenRule& b);

    // The IP part, the port range, the instructions.
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // The accept rules, the IP part, then the port range.
    bool IsValid(ErrorInfo& errors) const;

    IpRule m_ipRule;
    PortRangeRule m_portRangeRule{0};
    ListenInstructions m_instr;

private:
    template <class Context, class Self>
    static DWORD Code(Context& context, Self& self, const char* trail);
};
