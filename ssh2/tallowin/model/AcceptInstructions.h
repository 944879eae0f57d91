// AcceptInstructions: whether an accept rule accepts the connection attempts it matches.
// Stored as one boolean byte.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/model/DescriptionAdjustment.h"
#include "foundation/AllocFailure.h"

class AcceptInstructions : public MemberMapEvaluator, public virtual AllocFailure {
public:
    AcceptInstructions() = default;
    AcceptInstructions(const AcceptInstructions& other);
    ~AcceptInstructions() override;

    // The failure word convention, then allowConnect.
    AcceptInstructions& operator=(const AcceptInstructions& other);

    void DescribeMembers(MemberMap& map) override;

    DWORD Encode(EncodeContext& context) const;
    // Any non-zero byte reads as true.
    DWORD Decode(DecodeContext& context);

    bool m_allowConnect = false;
    // Set by the rule variant that owns these instructions; not copied.
    DescriptionAdjustment m_descriptionAdjustment;
};
