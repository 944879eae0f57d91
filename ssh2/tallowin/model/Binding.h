// One listening binding of the server: a local IPv4 address and a TCP port. The dotted interface
// text is derived data, rewritten by OnMembersChanged; it is neither compared nor stored.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <string>

class Binding : public MemberMapEvaluator {
public:
    Binding();
    // Copies the address, its text and the port into a fresh evaluator.
    Binding(const Binding& other);
    ~Binding() override;

    // Copies the address, its text and the port, not the evaluator state.
    Binding& operator=(const Binding& other);

    void DescribeMembers(MemberMap& map) override;
    void OnMembersChanged() override;

    // Ascending by interface, then by port, both unsigned: -1, 0 or 1.
    static int CompareSortOrder(const Binding& first, const Binding& second);
    // False (a clash) when the ports are equal and the interfaces are equal or either is 0.0.0.0.
    static bool IsDistinctFrom(const Binding& first, const Binding& second);

    // interface, then port, each a word32.
    DWORD Encode(EncodeContext& context) const;
    // Reads both and rewrites the interface text.
    DWORD Decode(DecodeContext& context);

    DWORD m_interface = 0;
    std::string m_interfaceText;
    DWORD m_port = 0;
};
