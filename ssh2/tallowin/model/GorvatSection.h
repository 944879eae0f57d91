// The limits of the server's remote console-screen feature, shown inline on the server page.
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

class GorvatSection : public MemberMapEvaluator {
public:
    GorvatSection() { SetDefaults(false); }

    // Copies the three limits, not the evaluator state.
    GorvatSection& operator=(const GorvatSection& other);

    void DescribeMembers(MemberMap& map) override;

    DWORD m_maxBufWidth = 0;
    DWORD m_maxBufHeight = 0;
    DWORD m_refreshDelay = 0;
};
