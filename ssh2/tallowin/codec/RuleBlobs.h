// The rule parts at the end of every group and account record, each one blob (a string holding
// the record coders' bytes):
//
//   blob  connectRules               from 3.26: the IP list, then the DNS-name list
//   blob  listenRules                from 3.26: uint32 count, then the listen rules
//   blob  srvSideFwding client-to-server rules   from 3.27: uint32 count, then the rules
//   blob  srvSideFwding server-to-client rules   from 3.27: uint32 count, then the rules
//
// Rules equal in order to one read before are dropped. A coder failure raises
// CfgEncDec::CEncodeDecodeException with the record kind's text and the coder's reasons.
#pragma once

#include "ssh2/tallowin/codec/RecordFields.h"
#include "ssh2/tallowin/model/ConnectRules.h"
#include "ssh2/tallowin/model/ListenRule.h"
#include "ssh2/tallowin/model/SrvSideFwding.h"

// The failure texts of one record kind.
struct RuleBlobTexts {
    const char16_t* encodeConnect;
    const char16_t* decodeConnect;
    const char16_t* encodeListen;
    const char16_t* decodeListen;
};

extern const RuleBlobTexts GroupRuleBlobTexts;
extern const RuleBlobTexts AccountRuleBlobTexts;

void CodeRuleBlobs(FieldWriter& out, const ConnectRules& connectRules, const RuleList<ListenRule>& listenRules,
                   const SrvSideFwding& srvSideFwding, const RuleBlobTexts& texts);
void CodeRuleBlobs(FieldReader& in, ConnectRules& connectRules, RuleList<ListenRule>& listenRules,
                   SrvSideFwding& srvSideFwding, const RuleBlobTexts& texts);
