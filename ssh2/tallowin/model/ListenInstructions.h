// ListenInstructions: whether a listen rule grants the listening requests it matches, and the
// accept rules for connection attempts that then arrive at the listening socket.
#pragma once

#include "ssh2/tallowin/model/AcceptRules.h"
#include "ssh2/tallowin/model/DescriptionAdjustment.h"

class ListenInstructions : public MemberMapEvaluator, public virtual AllocFailure {
public:
    ListenInstructions() = default;
    ListenInstructions(const ListenInstructions& other);
    ~ListenInstructions() override;

    // The failure word convention, then allowListen and the accept rules.
    ListenInstructions& operator=(const ListenInstructions& other);

    void DescribeMembers(MemberMap& map) override;

    // allowListen (one byte), then the accept rules.
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);

    bool m_allowListen = false;
    AcceptRules m_acceptRules;
    // Set by the rule variant that owns these instructions; not copied.
    DescriptionAdjustment m_descriptionAdjustment;

private:
    template <class Context, class Self, class Flag>
    static DWORD Code(Context& context, Self& self, Flag flag, const char* trail);
};
