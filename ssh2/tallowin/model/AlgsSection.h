// The algorithms section: the key-exchange, cipher, MAC and compression sets, each on a page of
// its own. Stored as the sets' flags one after the other (5 + 9 + 5 + 2 booleans).
#pragma once

#include "ssh2/tallowin/model/AlgorithmSets.h"

class AlgsSection : public MemberMapEvaluator {
public:
    AlgsSection();
    ~AlgsSection() override;

    // Copies the flags and name lists of the four sets, not the evaluator state.
    AlgsSection& operator=(const AlgsSection& other);

    void DescribeMembers(MemberMap& map) override;

    DWORD Encode(EncodeContext& context) const;
    // Each set read rebuilds its name lists; sets after a failure keep their flags and lists.
    DWORD Decode(DecodeContext& context);

    KexAlgs m_kex;
    EncrAlgs m_encr;
    MacAlgs m_mac;
    CmprAlgs m_cmpr;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
