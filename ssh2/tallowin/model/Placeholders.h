// Stand-ins for the root's sections that are not built yet: an empty list and an empty section.
// They build, default, describe and copy like the real ones, holding nothing.
#pragma once

#include "ssh2/tallowin/lists/SortedListEvaluator.h"

// A record with no members.
class PlaceholderSection : public MemberMapEvaluator {
public:
    PlaceholderSection() = default;
    PlaceholderSection(const PlaceholderSection& other) : MemberMapEvaluator(other) {}
    PlaceholderSection& operator=(const PlaceholderSection&) { return *this; }

    void DescribeMembers(MemberMap&) override {}
    static int CompareSortOrder(const PlaceholderSection&, const PlaceholderSection&) { return 0; }
};

// A list without a default entry, of elements with no members.
using PlaceholderList = SortedListEvaluator<PlaceholderSection>;
