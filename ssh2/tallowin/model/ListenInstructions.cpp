/*
 * Copies, describes and codes the grant flag of a listen rule together with its accept rules.
 * Encode and Decode both go through Code, which fixes the order as flag first, accept rules
 * second; they differ only in the callable that handles the flag and in the trail text they pass.
 */
#include "ssh2/tallowin/model/ListenInstructions.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

ListenInstructions::ListenInstructions(const ListenInstructions& other) : MemberMapEvaluator(other)
{
    *this = other;
}

ListenInstructions::~ListenInstructions() = default;

ListenInstructions& ListenInstructions::operator=(const ListenInstructions& other)
{
    RecordCopy(*this, other).Value(m_allowListen, other.m_allowListen).Part(m_acceptRules, other.m_acceptRules);
    return *this;
}

void ListenInstructions::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"allowListen", &m_allowListen, false)
                   .SetCaption(u"Allow listening")
                   .SetHelp(u"Whether a listening request that matches the rule is granted (true) or refused "
                            u"(false)."));
    map.Insert(OwnPagePart(u"acceptRules", &m_acceptRules, u"Accept rules",
                           u"Further accept rules, applied to the connection attempts that arrive at a listening "
                           u"socket opened under this rule."));
    // Stays after the inserts, so that the owner's adjustment gets a map that already holds both
    // members.
    m_descriptionAdjustment.ApplyTo(map);
}

// Self is deduced as const from Encode and as non-const from Decode, so the same body can either
// read or fill m_acceptRules.
template <class Context, class Self, class Flag>
DWORD ListenInstructions::Code(Context& context, Self& self, Flag flag, const char* trail)
{
    return RuleParts<Context>(context, trail).Run(flag).Code(self.m_acceptRules).Result();
}

DWORD ListenInstructions::Encode(EncodeContext& context) const
{
    return Code(context, *this, [this](EncodeContext& c) { return EncodeBoolean(c, m_allowListen); },
                "called from ListenInstructions::Encode()");
}

DWORD ListenInstructions::Decode(DecodeContext& context)
{
    return Code(context, *this, [this](DecodeContext& c) { return DecodeBoolean(c, m_allowListen); },
                "called from ListenInstructions::Decode()");
}
