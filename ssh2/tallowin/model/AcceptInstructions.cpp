/*
 * Holds the accept-or-reject answer of an accept rule, copies it, describes it to the evaluator
 * and codes it through RuleParts. Encode and Decode must run the same steps in the same order, or
 * stored data is no longer read back correctly.
 */
#include "ssh2/tallowin/model/AcceptInstructions.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleParts.h"

AcceptInstructions::AcceptInstructions(const AcceptInstructions& other) : MemberMapEvaluator(other)
{
    *this = other;
}

AcceptInstructions::~AcceptInstructions() = default;

AcceptInstructions& AcceptInstructions::operator=(const AcceptInstructions& other)
{
    // m_descriptionAdjustment is left alone, so the target keeps the one its own rule variant set.
    RecordCopy(*this, other).Value(m_allowConnect, other.m_allowConnect);
    return *this;
}

void AcceptInstructions::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"allowConnect", &m_allowConnect, false)
                   .SetCaption(u"Allow connect")
                   .SetHelp(u"Whether a connection attempt that matches the rule is accepted (true) or rejected "
                            u"(false)."));
    // Comes after the insert, since an adjustment can only reach members already in the map.
    m_descriptionAdjustment.ApplyTo(map);
}

DWORD AcceptInstructions::Encode(EncodeContext& context) const
{
    return RuleParts<EncodeContext>(context, "called from AcceptInstructions::Encode()")
        .Run([this](EncodeContext& c) { return EncodeBoolean(c, m_allowConnect); })
        .Result();
}

DWORD AcceptInstructions::Decode(DecodeContext& context)
{
    return RuleParts<DecodeContext>(context, "called from AcceptInstructions::Decode()")
        .Run([this](DecodeContext& c) { return DecodeBoolean(c, m_allowConnect); })
        .Result();
}
