// ConnectInstructions: what a connect rule does with a matching connection attempt: allow or
// refuse it, redirect it to another host or port, and the proxy profile to connect through.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/model/DescriptionAdjustment.h"
#include "foundation/AllocFailure.h"

class ConnectInstructions : public MemberMapEvaluator, public virtual AllocFailure {
public:
    ConnectInstructions() = default;
    ConnectInstructions(const ConnectInstructions& other);
    ~ConnectInstructions() override;

    // The copy convention: failure word, allowConnect, target host, target port, proxy profile.
    ConnectInstructions& operator=(const ConnectInstructions& other);

    void DescribeMembers(MemberMap& map) override;
    // The proxy profile takes any name: the profiles are offered, not required (OfferedValues.h).
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;

    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);
    // The target port at most 65535; the texts are not examined.
    bool IsValid(ErrorInfo& errors) const;

    bool m_allowConnect = false;
    DuDarString m_targetHost;
    DWORD m_targetPort = 0;
    DuDarString m_proxyProfile;
    // Set by the rule variant that owns these instructions; not copied.
    DescriptionAdjustment m_descriptionAdjustment;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
