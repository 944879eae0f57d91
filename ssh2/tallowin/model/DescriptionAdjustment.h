// A change that the record owning a part makes to the part's member descriptions (a default, the
// offered values). The part applies it each time it describes its members, so its member map can
// be described on first use. A copy of the part does not take it: like the member map, it stays
// with the part that the owner set it on.
#pragma once

#include "ssh2/tallowin/evaluator/MemberInfo.h"

class DescriptionAdjustment {
public:
    using Adjust = void (*)(MemberMap& map);

    DescriptionAdjustment() = default;
    DescriptionAdjustment(const DescriptionAdjustment&) {}
    DescriptionAdjustment& operator=(const DescriptionAdjustment&) { return *this; }

    // Before the part's member map is first described.
    void Set(Adjust adjust) { m_adjust = adjust; }
    void ApplyTo(MemberMap& map) const
    {
        if (m_adjust != nullptr)
            m_adjust(map);
    }

private:
    Adjust m_adjust = nullptr;
};
