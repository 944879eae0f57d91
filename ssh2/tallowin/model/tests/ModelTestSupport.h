// Helpers of the model tests: a bounded encode context, the command language run against a
// record, and readable texts in assertions.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/model/MemberConditions.h"
#include "testsupport/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modeltest {

using testsupport::ToUtf8;

using Bytes = std::vector<BYTE>;

// Collects the committed bytes; refuses room beyond its capacity.
class BufferEncodeContext : public EncodeContext {
public:
    explicit BufferEncodeContext(DWORD capacity = 0xFFFFFFFF) : m_capacity(capacity) {}

    BYTE* Reserve(DWORD n) override
    {
        if (n > m_capacity - m_bytes.size())
            return nullptr;
        m_room.assign(n, 0);
        return m_room.data();
    }
    void Commit(DWORD n) override { m_bytes.insert(m_bytes.end(), m_room.begin(), m_room.begin() + n); }

    Bytes m_bytes;

private:
    DWORD m_capacity;
    Bytes m_room;
};


inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The error texts of a context, joined by "|".
inline std::string Errors(EncodeDecodeContext& context)
{
    std::string joined;
    for (DWORD i = 0; i < context.m_errorInfo.errors.size(); ++i)
        joined += (i ? "|" : "") + std::string(context.m_errorInfo.errors[i].c_str());
    return joined;
}

// The command language over one record.
class Console {
public:
    explicit Console(Evaluator& top) : m_root(top) {}

    // "" when the line ran, else the error text.
    std::string Run(const std::u16string& line)
    {
        try {
            m_root.ProcessInstruction(line);
            return "";
        } catch (const EvaluationErr& error) {
            return ToUtf8(error.Text());
        }
    }

    // The answer as the console prints it, or the error text.
    std::string Query(const std::u16string& query)
    {
        try {
            ExpressionResult result;
            m_root.EvaluateExpression(query, result, RootEvaluator::QueryContext);
            std::u16string text;
            result.ToString(text, false);
            return ToUtf8(text);
        } catch (const EvaluationErr& error) {
            return ToUtf8(error.Text());
        }
    }

private:
    RootEvaluator m_root;
};

// Runs a "*" or "%" answer line by line; each line must be accepted.
inline void TypeBack(Console& console, const std::string& script)
{
    for (size_t start = 0; start < script.size();) {
        const size_t end = script.find("\r\n", start);
        const std::string line = script.substr(start, end - start);
        start = end + 2;
        ASSERT_EQ(console.Run(Wide(line)), "") << line;
    }
}

// Whether the member's controls would be enabled now.
inline bool InUse(MemberMapEvaluator& record, const std::u16string& key)
{
    return MemberInUse(record.AccessMemberInfo(key));
}

// A required name that is empty now: typing the empty text it holds is accepted (so that the "*"
// answer types back); once a name is set, clearing it is refused and keeps the name.
inline void ExpectNameRequired(MemberMapEvaluator& record, const std::u16string& key)
{
    Console console(record);
    EXPECT_EQ(console.Run(key + u" \"\""), "") << ToUtf8(key);
    ASSERT_EQ(console.Run(key + u" \"n\""), "") << ToUtf8(key);
    EXPECT_NE(console.Run(key + u" \"\"").find("This field cannot be left empty"), std::string::npos) << ToUtf8(key);
    EXPECT_EQ(console.Query(key), "n") << ToUtf8(key);
}

// One range limit: the member, its ends, and whether values outside them can be typed at all.
struct RangeCase {
    const char16_t* member;
    DWORD minimum;
    DWORD maximum;
};

// Every end is accepted; the value one beyond each end (where it exists) is refused with the range
// message and leaves the member unchanged.
inline void ExpectRange(MemberMapEvaluator& record, const RangeCase& range)
{
    Console console(record);
    const std::u16string member = range.member;
    const std::string message = ToUtf8(RangeValidator::RangeMessage(range.minimum, range.maximum));
    for (DWORD accepted : {range.minimum, range.maximum})
        EXPECT_EQ(console.Run(member + u" " + Wide(std::to_string(accepted))), "") << ToUtf8(member) << " " << accepted;
    const std::string kept = console.Query(member);
    std::vector<unsigned long long> refused;
    if (range.minimum > 0)
        refused.push_back(range.minimum - 1ULL);
    if (range.maximum < 0xFFFFFFFF)
        refused.push_back(range.maximum + 1ULL);
    for (unsigned long long value : refused) {
        const std::string failure = console.Run(member + u" " + Wide(std::to_string(value)));
        EXPECT_NE(failure.find(message), std::string::npos) << ToUtf8(member) << " " << value << ": " << failure;
        EXPECT_EQ(console.Query(member), kept);
    }
}

} // namespace modeltest
