// Short forms for the member descriptions of the settings records.
#pragma once

#include "ssh2/tallowin/evaluator/MemberInfo.h"

#include <windows.h>

#include <string>

// A range validator, both ends allowed.
MemberInfo& WithRange(MemberInfo& member, DWORD minimum, DWORD maximum);
// An IPv4 address member (first octet in the most significant byte).
MemberInfo IpAddressMember(const std::u16string& name, DWORD* field, DWORD defaultValue);
// Part of the element's sort order and of its unique constraint.
MemberInfo& SortAndUniqueKey(MemberInfo& member);
