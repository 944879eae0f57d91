/*
 * Converts the host accept rules to and from one blob, with collected errors raised as an
 * exception, and turns the older flat host list into IP rules. The old list has no DNS-name rules,
 * so that list ends up empty.
 */
#include "ssh2/tallowin/codec/HostAcceptRulesCoding.h"

#include "ssh2/tallowin/codec/RecordBlob.h"
#include "ssh2/tallowin/codec/RecordFields.h"

#include <algorithm>

using namespace CfgEncDec;

namespace {

constexpr DWORD MostSignificantBits = 32;

} // namespace

void EncodeHostAcceptRules(BufferedTransformation& out, const AcceptRules& hosts)
{
    WriteBlob(
        out, [&](EncodeContext& context) { return hosts.Encode(context); },
        [](ErrorInfo& errors) { ThrowBlobFailure(u"error encoding host accept rules: ", errors); });
}

void DecodeHostAcceptRules(BufferedTransformation& in, AcceptRules& hosts)
{
    ReadBlob(
        in, [&](DecodeContext& context) { return hosts.Decode(context); },
        [](ErrorInfo& errors) { ThrowBlobFailure(u"Error decoding host accept rules: ", errors); });
}

void DecodeOldHostList(BufferedTransformation& in, AcceptRules& hosts)
{
    RuleList<IpAcceptRule>& rules = hosts.m_ipRules;
    rules.DeleteAll();
    rules.DiscardNew();
    hosts.m_dnsNameRules.DeleteAll();
    hosts.m_dnsNameRules.DiscardNew();
    DWORD count = 0;
    ReadUint32(in, count);
    for (DWORD i = 0; i < count; ++i) {
        IpAcceptRule* rule = rules.CreateNew();
        if (rule == nullptr)
            throw CEncodeDecodeException(u"out of memory while decoding the host list");
        DWORD sigBits = 0;
        ReadUint32(in, rule->m_ipRule.m_ip);
        ReadUint32(in, sigBits);
        // The limit is applied before the narrowing: 256 becomes 32, whereas a bare cast to BYTE
        // would make it 0. The mask below depends on this value, so it must be set first.
        rule->m_ipRule.m_sigBits = static_cast<BYTE>(std::min(sigBits, MostSignificantBits));
        // As the rule's own decoder does: bits beyond the significant ones are not kept.
        rule->m_ipRule.m_ip = rule->m_ipRule.MaskedAddress();
        ReadBoolean(in, rule->m_instr.m_allowConnect);
        rules.CommitNew();  // a refused rule stays pending and takes the next one
    }
    // Drops the element still pending when the last rule was refused.
    rules.DiscardNew();
}
