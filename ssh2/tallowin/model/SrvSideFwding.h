// SrvSideFwding: the server-side forwardings of a group or account: client-to-server and
// server-to-client rules, each list empty by default. The settings file holds each list as its
// own string with the rule-list framing.
#pragma once

#include "ssh2/tallowin/model/RuleList.h"
#include "ssh2/tallowin/model/SrvSideC2SRule.h"
#include "ssh2/tallowin/model/SrvSideS2CRule.h"

class SrvSideFwding : public MemberMapEvaluator {
public:
    SrvSideFwding() = default;
    SrvSideFwding(const SrvSideFwding& other);
    ~SrvSideFwding() override;

    // Both lists by deep copy, the second also when the first failed (each keeps its own af_).
    SrvSideFwding& operator=(const SrvSideFwding& other);

    void DescribeMembers(MemberMap& map) override;

    RuleList<SrvSideC2SRule> m_c2s;
    RuleList<SrvSideS2CRule> m_s2c;
};
