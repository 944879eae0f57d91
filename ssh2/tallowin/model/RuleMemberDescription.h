// Short forms shared by the descriptions of the rule records.
#pragma once

#include "ssh2/tallowin/evaluator/MemberInfo.h"

// Part of the element's sort order only (no unique constraint).
MemberInfo SortKey(MemberInfo member);
// A nested record shown inline on the parent's page.
MemberInfo InlinePart(const std::u16string& name, Evaluator* part, const std::u16string& caption,
                      const std::u16string& help);
// A nested record or list with a page of its own.
MemberInfo OwnPagePart(const std::u16string& name, Evaluator* part, const std::u16string& caption,
                       const std::u16string& help);
