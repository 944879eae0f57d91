// SrvSideC2SRule: a client-to-server forwarding that the server sets up for a session: the client
// listens on an interface and port of its machine, and the server connects each connection to
// the target host and port through the named proxy profile. Ordered by listening interface, then
// port, both ascending.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

// A TCP port: 1 to 65535.
inline bool IsTcpPort(DWORD port)
{
    return port != 0 && port <= 65535;
}

// The listening and target points that both forwarding directions hold; they open both stored forms.
struct ForwardingPoints {
    // Ascending by listening interface, then port, both unsigned: the order of both forwarding lists.
    static int CompareSortOrder(const ForwardingPoints& a, const ForwardingPoints& b);

    // The four fields on a RecordEncoder or RecordDecoder; returns the coder for the fields that follow.
    template <class Coder, class Self>
    static Coder& CodePoints(Coder& coder, Self& self)
    {
        return coder.Word32(self.m_nListenIntf, "m_nListenIntf")
            .Word32(self.m_nListenPort, "m_nListenPort")
            .String(self.m_sTargetHost, "m_sTargetHost")
            .Word32(self.m_nTargetPort, "m_nTargetPort");
    }

    DWORD m_nListenIntf = 0;
    DWORD m_nListenPort = 0;
    DuDarString m_sTargetHost;
    DWORD m_nTargetPort = 0;
};

class SrvSideC2SRule : public MemberMapEvaluator, public ForwardingPoints {
public:
    SrvSideC2SRule();
    SrvSideC2SRule(const SrvSideC2SRule& other);
    ~SrvSideC2SRule() override;

    // The five fields; a text whose copy fails records it in its own af_ and the copy goes on.
    SrvSideC2SRule& operator=(const SrvSideC2SRule& other);

    void DescribeMembers(MemberMap& map) override;
    // The proxy profile takes any name: the profiles are offered, not required (OfferedValues.h).
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;

    DWORD Encode(EncodeContext& context) const;
    // Values are not range-tested here.
    DWORD Decode(DecodeContext& context);
    // Listen port, target host, target port; the proxy profile is checked by the settings validation.
    bool IsValid(ErrorInfo& errors) const;

    DuDarString m_sProxyProfile;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
