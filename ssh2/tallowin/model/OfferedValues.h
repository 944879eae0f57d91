// Members whose value list only offers values: the page's combo box lists them, but the member
// takes any value of its kind, as its page control does. An instruction on such a record runs with
// the member's value list set aside, so that every value the page can store (the empty name a new
// record starts with, a name that no entry holds any more) is also accepted when it is typed back.
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <string>

// Runs instruction on record as MemberMapEvaluator does, the value list of member not consulted.
void ProcessWithOfferedValues(MemberMapEvaluator& record, const char16_t* member, const std::u16string& instruction,
                              RootEvaluator& root);
