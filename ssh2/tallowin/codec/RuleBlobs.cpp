/*
 * Turns the rule lists that close a group or account record into blobs and back. Both
 * CodeRuleBlobs overloads go through WriteRules or ReadRules, which pair a rule object's own
 * Encode or Decode with the text to raise when it fails. Both directions use the order connect,
 * listen, C2S, S2C, and the calls pass no name for a blob, so a change of order on one side must
 * be made on the other.
 */
#include "ssh2/tallowin/codec/RuleBlobs.h"

#include "ssh2/tallowin/codec/RecordBlob.h"

using namespace CfgEncDec;

// The initializers follow the member order of RuleBlobTexts. All four members have the same type,
// so swapped texts would still compile.
const RuleBlobTexts GroupRuleBlobTexts = {
    u"Error encoding group connect rules: ",
    u"Error decoding group connect rules: ",
    u"error encoding group listen rules: ",
    u"Error decoding group listen rules: ",
};

const RuleBlobTexts AccountRuleBlobTexts = {
    u"Error encoding account connect rules: ",
    u"Error decoding account connect rules: ",
    u"error encoding account listen rules: ",
    u"Error decoding account listen rules: ",
};

namespace {

// The forwarding texts are the same for groups and accounts, which is why they are not part of
// RuleBlobTexts.
constexpr char16_t EncodeC2SFailure[] = u"Error encoding server-side forwarding C2S rules: ";
constexpr char16_t DecodeC2SFailure[] = u"Error decoding server-side forwarding C2S rules: ";
constexpr char16_t EncodeS2CFailure[] = u"Error encoding server-side forwarding S2C rules: ";
constexpr char16_t DecodeS2CFailure[] = u"Error decoding server-side forwarding S2C rules: ";

// Rules: anything with DWORD Encode(EncodeContext&) const.
template <class Rules>
void WriteRules(FieldWriter& out, const Rules& rules, const char16_t* failure)
{
    WriteBlob(
        out.Stream(), [&](EncodeContext& context) { return rules.Encode(context); },
        [&](ErrorInfo& errors) { ThrowBlobFailure(failure, errors); });
}

// Rules: anything with DWORD Decode(DecodeContext&).
template <class Rules>
void ReadRules(FieldReader& in, Rules& rules, const char16_t* failure)
{
    ReadBlob(
        in.Stream(), [&](DecodeContext& context) { return rules.Decode(context); },
        [&](ErrorInfo& errors) { ThrowBlobFailure(failure, errors); });
}

void EncodeSrvSideFwding(FieldWriter& out, const SrvSideFwding& srvSideFwding)
{
    WriteRules(out, srvSideFwding.m_c2s, EncodeC2SFailure);
    WriteRules(out, srvSideFwding.m_s2c, EncodeS2CFailure);
}

// A file from before 3.27 has no forwarding rules; the record keeps its own.
void DecodeSrvSideFwding(FieldReader& in, SrvSideFwding& srvSideFwding)
{
    if (in.Has("3.27")) {
        ReadRules(in, srvSideFwding.m_c2s, DecodeC2SFailure);
        ReadRules(in, srvSideFwding.m_s2c, DecodeS2CFailure);
    }
}

} // namespace

void CodeRuleBlobs(FieldWriter& out, const ConnectRules& connectRules, const RuleList<ListenRule>& listenRules,
                   const SrvSideFwding& srvSideFwding, const RuleBlobTexts& texts)
{
    // Writing has no version gate: all four blobs go out each time, as a reader of 3.27 or later
    // expects.
    WriteRules(out, connectRules, texts.encodeConnect);
    WriteRules(out, listenRules, texts.encodeListen);
    EncodeSrvSideFwding(out, srvSideFwding);
}

void CodeRuleBlobs(FieldReader& in, ConnectRules& connectRules, RuleList<ListenRule>& listenRules,
                   SrvSideFwding& srvSideFwding, const RuleBlobTexts& texts)
{
    // This gate and the one for forwarding are separate: a 3.26 file gives the connect and listen
    // rules alone, and with a 3.25 file all four lists keep what the caller put in them.
    if (in.Has("3.26")) {
        ReadRules(in, connectRules, texts.decodeConnect);
        ReadRules(in, listenRules, texts.decodeListen);
    }
    DecodeSrvSideFwding(in, srvSideFwding);
}
