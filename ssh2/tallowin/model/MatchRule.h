// MatchRule: the body that the accept, connect and listen rules share. A rule is a record of
// parts: the match part (IpRule or DnsNameRule), for connect and listen rules a PortRangeRule, then
// the instructions for what matches. Rule names its parts in member order (Parts) and its two trail
// texts (EncodeTrail, DecodeTrail); the body gives it
// - the copy: the source's failure word, then the parts in order, each passing its own failure word
//   to the rule, which stops the rest (RecordCopy);
// - the order: by the parts before the instructions, an IP part by its masked address (larger
//   first), a DNS name part by its name order, then the port range;
// - the coding: the parts in order, the first that fails ending the record with Rule's trail
//   (RuleParts).
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/model/DnsNameRule.h"
#include "ssh2/tallowin/model/IpRule.h"
#include "ssh2/tallowin/model/PortRangeRule.h"
#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleParts.h"

#include <cstddef>
#include <tuple>
#include <utility>

// The order of a rule's part.
inline int CompareRulePart(const IpRule& a, const IpRule& b)
{
    return IpRule::CompareMasked(a, b);
}

inline int CompareRulePart(const DnsNameRule& a, const DnsNameRule& b)
{
    return DnsNameRule::CompareSortOrder(a, b);
}

inline int CompareRulePart(const PortRangeRule& a, const PortRangeRule& b)
{
    return PortRangeRule::CompareSortOrder(a, b);
}

template <class Rule>
class MatchRule : public MemberMapEvaluator, public virtual AllocFailure {
public:
    static int CompareSortOrder(const Rule& a, const Rule& b)
    {
        constexpr std::size_t count = std::tuple_size_v<decltype(Rule::Parts(a))>;
        return CompareParts(Rule::Parts(a), Rule::Parts(b), std::make_index_sequence<count - 1>());
    }

    DWORD Encode(EncodeContext& context) const { return Code(context, AsRule(), Rule::EncodeTrail); }
    DWORD Decode(DecodeContext& context) { return Code(context, AsRule(), Rule::DecodeTrail); }

protected:
    MatchRule() = default;
    // A fresh evaluator part; Rule's copy constructor then assigns the source.
    MatchRule(const MatchRule& other) : MemberMapEvaluator(other) {}

    // Rule's copy assignment.
    void CopyParts(const Rule& other)
    {
        constexpr std::size_t count = std::tuple_size_v<decltype(Rule::Parts(other))>;
        RecordCopy copy(*this, other);
        CopyEach(copy, Rule::Parts(AsRule()), Rule::Parts(other), std::make_index_sequence<count>());
    }

private:
    const Rule& AsRule() const { return static_cast<const Rule&>(*this); }
    Rule& AsRule() { return static_cast<Rule&>(*this); }

    // The first order that is not 0, part by part.
    template <class Parts, std::size_t... Index>
    static int CompareParts(const Parts& a, const Parts& b, std::index_sequence<Index...>)
    {
        int order = 0;
        const auto decides = [&order](int partOrder) {
            order = partOrder;
            return order != 0;
        };
        static_cast<void>((decides(CompareRulePart(std::get<Index>(a), std::get<Index>(b))) || ...));
        return order;
    }

    template <class To, class From, std::size_t... Index>
    static void CopyEach(RecordCopy& copy, const To& to, const From& from, std::index_sequence<Index...>)
    {
        (copy.Part(std::get<Index>(to), std::get<Index>(from)), ...);
    }

    template <class Context, class Self>
    static DWORD Code(Context& context, Self& rule, const char* trail)
    {
        RuleParts<Context> parts(context, trail);
        std::apply([&parts](auto&... part) { (parts.Code(part), ...); }, Rule::Parts(rule));
        return parts.Result();
    }
};
