// Helpers of the rule record tests: stored forms as hex texts (testsupport/Bytes.h), decoding from
// hex, and the warning texts of a context.
#pragma once

#include "ModelTestSupport.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "testsupport/Bytes.h"

#include <string>

namespace ruletest {

using modeltest::BufferEncodeContext;
using modeltest::Bytes;

constexpr DWORD Ip(DWORD a, DWORD b, DWORD c, DWORD d) { return a << 24 | b << 16 | c << 8 | d; }

using testsupport::BytesToHex;
using testsupport::HexToByteVector;

template <class Record>
std::string Encoded(const Record& record)
{
    BufferEncodeContext out;
    const DWORD written = record.Encode(out);
    EXPECT_EQ(written, out.m_bytes.size()) << modeltest::Errors(out);
    return BytesToHex(out.m_bytes);
}

inline std::string Warnings(EncodeDecodeContext& context)
{
    std::string joined;
    for (DWORD i = 0; i < context.m_errorInfo.warnings.size(); ++i)
        joined += (i ? "|" : "") + std::string(context.m_errorInfo.warnings[i].c_str());
    return joined;
}

// Decodes the whole of hex into record; the result, the errors and the warnings.
struct DecodeOutcome {
    DWORD read;
    std::string errors;
    std::string warnings;
};

template <class Record>
DecodeOutcome DecodeHex(Record& record, const std::string& hex)
{
    const Bytes bytes = HexToByteVector(hex);
    DecodeContext in(bytes.data(), static_cast<DWORD>(bytes.size()));
    const DWORD read = record.Decode(in);
    return {read, modeltest::Errors(in), Warnings(in)};
}

// The coders' trails name the same fields in both directions: "X::Decode()" becomes "X::Encode()".
inline std::string EncodeTrail(std::string trail)
{
    for (size_t at = trail.find("::Decode()"); at != std::string::npos; at = trail.find("::Decode()", at))
        trail.replace(at + 2, 6, "Encode");
    return trail;
}

// Every strict prefix of a valid stored form is refused: 0, the primitive's text first and the
// trail that trailOf(prefix length) gives last; the full form is read whole. Encoding the record
// read into less room than it takes is refused the same way, with the Encode trail of that room's
// size. args: the record's constructor arguments.
template <class Record, class TrailOf, class... Args>
void ExpectPrefixesRefusedWith(const std::string& hex, TrailOf trailOf, Args... args)
{
    const Bytes bytes = HexToByteVector(hex);
    const auto expectTrail = [](EncodeDecodeContext& context, const char* primitiveText, const std::string& trail,
                                DWORD length) {
        const std::string errors = modeltest::Errors(context);
        EXPECT_NE(errors.find(primitiveText), std::string::npos) << length << ": " << errors;
        EXPECT_EQ(errors.substr(errors.size() - std::min(errors.size(), trail.size())), trail)
            << length << ": " << errors;
    };
    for (DWORD length = 0; length < bytes.size(); ++length) {
        Record record(args...);
        DecodeContext in(bytes.data(), length);
        EXPECT_EQ(record.Decode(in), 0u) << length;
        expectTrail(in, "(): premature end of input data|", trailOf(length), length);
    }
    Record record(args...);
    EXPECT_EQ(DecodeHex(record, hex).read, bytes.size());
    for (DWORD length = 0; length < bytes.size(); ++length) {
        BufferEncodeContext out(length);
        EXPECT_EQ(record.Encode(out), 0u) << length;
        expectTrail(out, "(): out of space|", EncodeTrail(trailOf(length)), length);
    }
}

template <class Record, class... Args>
void ExpectEveryPrefixRefused(const std::string& hex, const std::string& outerTrail, Args... args)
{
    ExpectPrefixesRefusedWith<Record>(hex, [&outerTrail](DWORD) { return outerTrail; }, args...);
}

} // namespace ruletest
