/*
 * Builds the member descriptions that rule records share by chaining MemberInfo's setters.
 */
#include "ssh2/tallowin/model/RuleMemberDescription.h"

MemberInfo SortKey(MemberInfo member)
{
    // Changes the by-value copy, so the caller's own MemberInfo stays as it was.
    member.m_sortOrder = 1;
    return member;
}

MemberInfo InlinePart(const std::u16string& name, Evaluator* part, const std::u16string& caption,
                      const std::u16string& help)
{
    return MemberInfo(name, part).SetCaption(caption).SetHelp(help).UpdateInlineFlag();
}

MemberInfo OwnPagePart(const std::u16string& name, Evaluator* part, const std::u16string& caption,
                       const std::u16string& help)
{
    return MemberInfo(name, part).SetCaption(caption).SetHelp(help);
}
