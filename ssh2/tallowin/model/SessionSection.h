// The session section: banner, login limits, IP blocking, password cache, GSS-API user
// authentication, key re-exchange, keep-alive and time-outs, and the channel-window tolerance.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <string>

class SessionSection : public MemberMapEvaluator {
public:
    SessionSection();
    ~SessionSection() override;

    // Copies every data member, not the evaluator state.
    SessionSection& operator=(const SessionSection& other);

    void DescribeMembers(MemberMap& map) override;

    // The members in stored order (the order of the data members).
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);

    std::u16string m_bannerFile;
    DWORD m_loginTimeout = 0;
    DWORD m_maxLoginAttempts = 0;
    DWORD m_loginAttemptDelay = 0;
    DWORD m_ipBlockWindowSecs = 0;
    DWORD m_ipBlockThreshold = 0;
    DWORD m_ipBlockLockoutSecs = 0;
    BYTE m_pwCacheAutoSave = 0;
    bool m_clearPwFromCacheOnFailure = false;
    BYTE m_kerberos5Auth = 0;
    BYTE m_ntlmAuth = 0;
    bool m_startReexchange = false;
    DWORD m_keepAliveTimeout = 0;
    DWORD m_sessionTimeout = 0;
    bool m_tolerateFirstWindowFault = false;
    DWORD m_maxSubsequentFaultBytes = 0;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
